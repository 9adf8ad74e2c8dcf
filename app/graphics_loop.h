#pragma once
#include <memory>

#include "app/app_events.h"
#include "app/options.h"

namespace engine {
class GraphicsContext;
class World;
}  // namespace engine
class FrameStatsRecorder;

/// A window (or an offscreen target) sized from the options; null after a log line when none
/// can be made. Make it before the World and let it outlive the World.
std::unique_ptr<engine::GraphicsContext> OpenContext(const AppOptions& options, bool offscreen);
/// Installs drawing (3D and UI) into the world; false after a log line on failure.
bool InstallGraphics(engine::World& world, engine::GraphicsContext& context,
                     const AppOptions& options);
/// Runs the world in the window until it closes (or `options.frames` frames), feeding mouse,
/// touch and keys, with the measured frame time; `stats`, when given, records every frame.
/// `hooks` answer the app's lifecycle (see AppEvents). Stops at a quit or a terminating app,
/// and after the frame in which the game called World::RequestQuit.
void RunWindowLoop(engine::World& world, engine::GraphicsContext& context,
                   const AppOptions& options, FrameStatsRecorder* stats = nullptr,
                   AppEvents::Hooks hooks = {});
/// Draws the current state offscreen and writes it as a PNG; false after a log line.
bool WriteScreenshot(engine::World& world, const std::string& path);
