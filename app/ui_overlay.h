#pragma once
// The UI system's side of the app: installing it and its overlay pass.
#include <functional>
#include <string>

#include "engine/math/math.h"

namespace engine {
class Renderer;
class World;
}  // namespace engine

using UiOverlay = std::function<void(engine::Renderer&, int, int, const engine::Matrix4&)>;

/// Installs the UI system (layout, hit testing, taps); headless runs need only this.
void InstallUi(engine::World& world);
/// The overlay pass that draws the world's canvases; sprites load from `assetRoot`.
UiOverlay MakeUiOverlay(engine::World& world, const std::string& assetRoot);
/// Drops the UI's GL resources; call before the graphics context goes.
void ReleaseUiGraphics(engine::World& world);
