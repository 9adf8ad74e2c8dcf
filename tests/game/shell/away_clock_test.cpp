/*
 * Checks how long the player has been away, first as plain arithmetic on two times and then
 * through the component, which reads and rewrites the LastSeen text in the store. The fixture
 * supplies an in-memory store and a settable clock, and both must be in place before a clock
 * component is made.
 */
#include "game/shell/away_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/storage/key_value_store.h"
#include "tests/support/world_fixture.h"

using engine::Store;

namespace {

constexpr int64_t kNow = 1798000000;  // a Unix time in 2026
constexpr int64_t kYear = 365LL * 24 * 3600;

TEST(AwayTime, SecondsSinceTheLastSightCappedAndNothingForBadClocks) {
  struct Case {
    int64_t lastSeen;
    int64_t now;
    int64_t away;
    const char* what;
  };
  const Case cases[] = {
      {0, kNow, 0, "a first start"},
      {-5, kNow, 0, "a stored time before 1970"},
      {kNow, kNow, 0, "no time passed"},
      {kNow - 90, kNow, 90, "ninety seconds"},
      {kNow + 3600, kNow, 0, "the clock went back an hour"},
      {kNow, kNow + 30 * kYear, AwayClock::kMaxAwaySeconds, "thirty years ahead"},
      {1, std::numeric_limits<int64_t>::max(), AwayClock::kMaxAwaySeconds, "the end of time"},
      {std::numeric_limits<int64_t>::max(), 1, 0, "the stored time at the end of time"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AwayClock::AwaySeconds(c.lastSeen, c.now), c.away) << c.what;
}

class AwayClockTest : public testkit::WorldTest {
 protected:
  AwayClockTest() {
    Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    AwayClock::SetClock([this] { return now; });
  }
  // The clock function captures this fixture, so it must be taken out before the fixture is gone.
  ~AwayClockTest() override { AwayClock::SetClock({}); }
  AwayClock* MakeClock() { return Make("clock")->AddComponent<AwayClock>(); }
  int64_t now = kNow;
};

TEST_F(AwayClockTest, TheAwayTimeIsOfferedOnlyUntilTheFirstFrameEnds) {
  Store::SetString("LastSeen", std::to_string(kNow - 600));
  AwayClock* clock = MakeClock();
  EXPECT_EQ(clock->AwaySecondsAtStart(), 600);
  EXPECT_EQ(Store::GetString("LastSeen"), std::to_string(kNow));  // stored again at once
  Step();
  Step();
  EXPECT_EQ(clock->AwaySecondsAtStart(), 0);
}

TEST_F(AwayClockTest, PlayKeepsTheStoredTimeFreshAndUnreadableTextCountsAsNeverSeen) {
  Store::SetString("LastSeen", "yesterday");
  AwayClock* clock = MakeClock();
  EXPECT_EQ(clock->AwaySecondsAtStart(), 0);
  clock->saveInterval = 10;
  // Time on the clock and frames of play are separate here: the frames make the save fall due,
  // while the value saved is the clock's.
  now += 25;
  Steps(600);  // 12 s of play: past the first interval
  EXPECT_EQ(Store::GetString("LastSeen"), std::to_string(kNow + 25));
  now += 5;
  // A pause stores the time at once, without waiting for the interval.
  clock->OnApplicationPause(true);
  EXPECT_EQ(Store::GetString("LastSeen"), std::to_string(kNow + 30));
}

}  // namespace
