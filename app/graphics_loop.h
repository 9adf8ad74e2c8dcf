#pragma once
#include "app/options.h"

namespace engine {
class World;
}

/// Runs the loaded world in a window until it closes (or `options.frames` frames), feeding
/// mouse, touch and keys. Returns false when no window could be opened.
bool RunWindowed(engine::World& world, const AppOptions& options);
/// Runs `frames` frames of `dt` headless, then renders offscreen and writes `path` as a PNG.
/// Returns false (after a log line) when no offscreen context could be made.
bool RunAndScreenshot(engine::World& world, const AppOptions& options, int frames, float dt);
