// Runs without a window end on SIGINT and SIGTERM after the frame they arrive in, the usual way.
#include "app/headless_loop.h"

#include <gtest/gtest.h>

#include <csignal>

#include "app/frame_stats.h"
#include "app/stop_signals.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace {

// Sends the process a signal from its Update on a chosen frame, as `kill` would.
class SignalOnFrame : public engine::Component {
  BH_OBJECT(SignalOnFrame, engine::Component)

 public:
  uint64_t frame = 0;
  int signal = SIGTERM;
  void Update() override {
    if (engine::Time::frameCount() == frame) std::raise(signal);
  }
};
BH_REFLECT(SignalOnFrame) {
  return engine::TypeBuilder<SignalOnFrame>("HeadlessLoopTest_SignalOnFrame").Build();
}

TEST(HeadlessLoop, AStopSignalEndsTheLoopAfterItsFrame) {
  for (const int signal : {SIGTERM, SIGINT}) {
    engine::World world;
    SignalOnFrame* sender = world.CreateGameObject("sender")->AddComponent<SignalOnFrame>();
    sender->frame = 3;
    sender->signal = signal;
    FrameStatsRecorder stats(world, false);
    EXPECT_EQ(StepFrames(world, 600, &stats), signal);
    EXPECT_EQ(world.time().frameCount, 3u) << "the frame the signal came in is finished";
    EXPECT_EQ(stats.Report().frames, 3);
    EXPECT_EQ(StopSignals::ExitCode(signal), 128 + signal);

    // Outside the loop the signals are back to what they were (here: ending the process).
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

TEST(HeadlessLoop, RunsItsFramesOrStopsWhenFinished) {
  engine::World world;
  EXPECT_EQ(StepFrames(world, 10, nullptr), 0);
  EXPECT_EQ(world.time().frameCount, 10u);
  EXPECT_EQ(StepFrames(world, 100, nullptr, [](int i) { return i == 4; }), 0);
  EXPECT_EQ(world.time().frameCount, 15u);
  EXPECT_EQ(StopSignals::Caught(), 0);
}

}  // namespace
