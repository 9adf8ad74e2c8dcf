/*
 * Steps a world at a fixed frame time and tests for a stop only after each frame, so the stopping
 * frame is still stepped and recorded.
 */
#include "app/headless_loop.h"

#include "app/frame_stats.h"
#include "app/stop_signals.h"
#include "engine/core/world.h"

int StepFrames(engine::World& world, int frames, FrameStatsRecorder* stats,
               const std::function<bool(int)>& finished) {
  const StopSignals stop;
  for (int i = 0; i < frames; ++i) {
    if (stats) stats->BeginFrame();
    world.Step(kHeadlessFrame);
    if (stats) stats->EndFrame();
    if (world.quitRequested() || StopSignals::Caught() != 0) break;
    if (finished && finished(i)) break;
  }
  return StopSignals::Caught();
}
