// The haptics seam: pulses are recorded and reach the platform output; empty ones do neither.
#include "engine/input/haptics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int>& Played() {
  static std::vector<int> played;
  return played;
}

void Capture(int milliseconds) {
  Played().push_back(milliseconds);
}

TEST(HapticsTest, PulsesAreRecordedAndPlayedOnTheOutputWhileOneIsSet) {
  engine::Haptics::ClearRecord();
  Played().clear();
  engine::Haptics::Pulse(15);  // no output: recorded only
  engine::Haptics::SetOutput(&Capture);
  engine::Haptics::Pulse(60);
  engine::Haptics::Pulse(0);
  engine::Haptics::Pulse(-5);
  engine::Haptics::SetOutput(nullptr);
  engine::Haptics::Pulse(25);
  EXPECT_EQ(engine::Haptics::PulseCount(), 3) << "durations ≤ 0 are no pulse";
  EXPECT_EQ(engine::Haptics::LastPulseMilliseconds(), 25);
  EXPECT_EQ(Played(), std::vector<int>{60});
  engine::Haptics::ClearRecord();
  EXPECT_EQ(engine::Haptics::PulseCount(), 0);
  EXPECT_EQ(engine::Haptics::LastPulseMilliseconds(), 0);
}

}  // namespace
