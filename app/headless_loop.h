#pragma once
// The loop of runs without a window (headless and screenshot runs): fixed frames of 1/60 s.
#include <functional>

namespace engine {
class World;
}
class FrameStatsRecorder;

inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

/// Steps `world` `frames` times at kHeadlessFrame, `stats` (when given) recording each frame.
/// Stops early after the frame in which the game asked to quit, `finished(frameIndex)` said so,
/// or SIGINT / SIGTERM arrived (StopSignals, caught for the length of the loop). Returns the
/// signal that stopped it, else 0.
int StepFrames(engine::World& world, int frames, FrameStatsRecorder* stats,
               const std::function<bool(int)>& finished = {});
