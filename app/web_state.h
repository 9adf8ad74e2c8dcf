#pragma once
// The web build's view of the game for the page and its browser tests (window.brickhaul.state()
// in web/platform.js): frame count, whether the game is in the background, the vehicle's
// position and its pile by kind, as JSON. Also, asked for alone: the screen's texts and
// tappable buttons (window.brickhaul.screen()) and the stored values (window.brickhaul.stored()).
namespace engine {
class World;
}  // namespace engine
class WindowLoop;

namespace web_state {
/// The run the state describes; null while none plays.
void SetRun(const engine::World* world, const WindowLoop* loop);
}  // namespace web_state
