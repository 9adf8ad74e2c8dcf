// The level played end to end by the autopilot, headless, through the real playable scene and
// a real save file: a fresh save to the first building; a process killed during a delivery
// pass resumes the order from its stored snapshot; the whole chain of sites up to the town
// hall, on several seeds; a recorded game replayed gives the same stored values; a damaged save
// still plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "app/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/storage/key_value_store.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/shell/away_clock.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/level/level_fixture.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using testkit::kLevelDt;
using testkit::kLevelFramesPerSecond;
using testkit::Level;

class AutopilotLevelTest : public testkit::SaveFileTest {};

TEST_F(AutopilotLevelTest, AFreshSaveReachesTheFirstBuildingAndKeepsItAfterARestart) {
  {
    Level level;
    ASSERT_TRUE(level.loaded);
    Autopilot& pilot = level.Pilot();
    ASSERT_TRUE(level.RunUntil(120, [&] { return level.Complete("WorkshopSite"); }))
        << "the autopilot is at: " << pilot.goal();
    ASSERT_EQ(level.progress.size(), 1u);
    EXPECT_NE(level.progress[0].find("order done  WorkshopSite"), std::string::npos)
        << level.progress[0];
    const Autopilot::Summary s = pilot.summary();
    EXPECT_EQ(s.ordersDone, 1);
    EXPECT_EQ(s.sitesComplete, 1);
    EXPECT_GE(s.itemsHarvested, 8);  // the workshop takes 8 logs, all from trees
    level.Run(3);                    // the unlock runs after its delay
    EXPECT_TRUE(level.Shown("HouseSite"));
  }
  // A new start of the process on the same file.
  OpenSave();
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
  EXPECT_EQ(engine::Store::GetInt("workshop_level"), 2);
  Level again;
  ASSERT_TRUE(again.loaded);
  again.Run(1);
  EXPECT_TRUE(again.Complete("WorkshopSite"));
  EXPECT_TRUE(again.Shown("HouseSite"));
}

// The child plays a fresh save under the autopilot and reports the workshop's missing count
// each time it changed (after the frame, so its snapshot is stored). Once 5 or fewer are
// missing it holds, so the kill lands in the middle of the delivery pass, with logs still to
// deliver, however fast the pass runs.
void PlayToTheWorkshop(const testkit::KilledChild::Report& report,
                       const testkit::KilledChild::Hold& hold) {
  Level level;
  if (!level.loaded) _exit(2);
  level.Pilot();
  OrderManager* workshop = level.Order("workshop");
  if (!workshop) _exit(3);
  int32_t last = Level::Missing(*workshop);
  for (int frame = 0; frame < 600 * kLevelFramesPerSecond; ++frame) {
    level.world.Step(kLevelDt);
    const int32_t missing = Level::Missing(*workshop);
    if (missing != last && !report(missing)) _exit(4);
    last = missing;
    if (missing <= 5) {
      hold();
      _exit(6);
    }
  }
}

TEST_F(AutopilotLevelTest, AGameKilledDuringADeliveryResumesTheOrderFromItsSnapshot) {
  testkit::KilledChild child(SavePath(), PlayToTheWorkshop);
  // Kill it once the pass has taken a few of the 8 logs (it then waits between two frames).
  int32_t missing = 8;
  while (missing > 5)
    ASSERT_TRUE(child.Next(&missing)) << "the child stopped early";
  const int32_t reported = child.Kill(missing);  // the last written before the kill
  ASSERT_GT(reported, 0) << "logs were still to deliver";

  OpenSave();
  Level level;
  ASSERT_TRUE(level.loaded);
  level.Run(1);
  OrderManager* workshop = level.Order("workshop");
  ASSERT_NE(workshop, nullptr);
  // The stored snapshot is the last step that returned, or the one just after the last report.
  const int restored = Level::Missing(*workshop);
  EXPECT_TRUE(restored == reported || restored == reported - 1)
      << "restored " << restored << ", last reported " << reported;
  EXPECT_FALSE(level.Complete("WorkshopSite"));
  // The vehicle starts afresh: its pile and the player's counts agree.
  PlayerManager* player = PlayerManager::instance.Get();
  ASSERT_NE(player, nullptr);
  for (const char* kind : {"log", "stone", "brick", "woodPlank"}) {
    int onPile = 0;
    for (const auto& item : player->stackPlace->stackedItems)
      if (item && item->ItemName() == kind) ++onPile;
    EXPECT_EQ(player->resourceInventory->GetItemAmount(kind), onPile) << kind;
  }
  // And the order goes on from there to its end.
  level.Pilot();
  ASSERT_TRUE(level.RunUntil(120, [&] { return level.Complete("WorkshopSite"); }));
  EXPECT_EQ(engine::Store::GetInt("workshop_level"), 2);
}

// The whole chain from a fresh save, on several seeds: the items' flights and the breakers'
// pieces differ with the seed, and so do the spots where the vehicle stops. Seeds 15, 25 and
// 35 once left the vehicle standing so close to a ruined wall that the tool's reach, which
// starts ahead of the vehicle, missed it.
class AutopilotChainTest : public AutopilotLevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutopilotChainTest, TheWholeChainUpToTheTownHallCompletesInBoundedTime) {
  // Every site of the playable scene and the market's mission. The bound holds what the
  // current map needs (about 12 minutes) with room for the autopilot's detours.
  Level level(static_cast<uint64_t>(GetParam()));
  ASSERT_TRUE(level.loaded);
  Autopilot& pilot = level.Pilot();
  // Until the autopilot has reported the last order, which comes a planning step after the
  // last site completes.
  const bool done = level.RunUntil(1800, [&] { return pilot.LevelDone(); });
  const std::string progress = level.ProgressText();
  ASSERT_TRUE(done) << pilot.SummaryLine() << "\n" << progress << "at: " << pilot.goal();
  const Autopilot::Summary s = pilot.summary();
  EXPECT_EQ(s.sitesComplete, s.sitesTotal);
  EXPECT_EQ(s.sitesTotal, 5);
  EXPECT_EQ(s.ordersDone, 6) << progress;  // five sites and the market's mission
  for (const char* key : {"workshop", "house", "kiln", "shop", "townHall"})
    EXPECT_EQ(engine::Store::GetInt(std::string(key) + "_isCompleted"), 1) << key;
  EXPECT_EQ(engine::Store::GetInt("marketMission_level"), 2);
  // The unlock chain ends at the town hall, in that order.
  ASSERT_EQ(level.progress.size(), 6u);
  EXPECT_NE(level.progress.front().find("WorkshopSite"), std::string::npos);
  EXPECT_NE(level.progress.back().find("TownHallSite"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutopilotChainTest, ::testing::Values(7, 15, 25, 35));

TEST_F(AutopilotLevelTest, ARecordedGameReplaysToTheSameStoredValues) {
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  // "LastSeen" is the wall clock: both runs read the same one.
  struct FixedClock {
    FixedClock() {
      AwayClock::SetClock([] { return int64_t{1798000000}; });
    }
    ~FixedClock() { AwayClock::SetClock({}); }
  } clock;
  std::string script;
  Entries recorded;
  {
    Level level(99);
    ASSERT_TRUE(level.loaded);
    InputRecorder& recorder = InputRecorder::Install(level.world);
    level.Pilot();
    level.RunUntil(200, [&] { return level.Complete("HouseSite"); });
    ASSERT_TRUE(level.Complete("WorkshopSite"));
    script = recorder.Text();
    recorded = engine::Store::Current().Entries();
  }
  engine::InputScript parsed;
  std::string error;
  ASSERT_TRUE(engine::InputScript::Parse(script, parsed, error)) << error;
  const int frames = parsed.frameCount();

  // The same seed and the script, no autopilot, on a fresh store.
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  Level replay(99);
  ASSERT_TRUE(replay.loaded);
  replay.input->PlayScript(parsed);
  for (int i = 0; i < frames; ++i)
    replay.world.Step(kLevelDt);
  const Entries replayed = engine::Store::Current().Entries();
  EXPECT_EQ(replayed, recorded);
  EXPECT_TRUE(replay.Complete("WorkshopSite"));
}

TEST_F(AutopilotLevelTest, ADamagedSaveLoadsWhatItCanAndThePlayGoesOn) {
  // An older or damaged layout: the workshop's level says its order was served but the
  // snapshot (and the completion flag) is missing; a kind that no longer exists; a snapshot
  // that is not JSON; one that does not fit its site; a level below the first with a count
  // beyond any order.
  struct Value {
    const char* key;
    const char* text;
  };
  const Value damaged[] = {
      {"house_orderString", R"({"orderList":[{"resourceType":"plank","resourceCount_default":8,)"
                            R"("currentResourceCount":3}],"isLevelUp":false})"},
      {"kiln_orderString", "{not json"},
      {"shop_orderString", R"({"orderList":[{"resourceType":"log","resourceCount_default":99,)"
                           R"("currentResourceCount":1}],"isLevelUp":false})"},
  };
  for (const Value& v : damaged)
    ASSERT_TRUE(engine::Store::SetString(v.key, v.text));
  ASSERT_TRUE(engine::Store::SetInt("workshop_level", 3));
  ASSERT_TRUE(engine::Store::SetInt("townHall_level", -4));
  // A count at the int range's end: refused, so neither the game nor the autopilot sums it.
  ASSERT_TRUE(engine::Store::SetString(
      "townHall_orderString",
      R"({"parts":[{"resourceType":1,"resourceCount_default":30,"currentResourceCount":)"
      R"(2147483647}],"isLevelUp":false})"));

  Level level;
  ASSERT_TRUE(level.loaded);
  const auto logged = [&](const std::string& text) { return Logged(text); };
  for (const char* site : {"house", "kiln", "shop"}) {
    EXPECT_TRUE(logged("stored order " + std::string(site) + "_orderString is unusable")) << site;
    // The site serves its own order afresh.
    OrderManager* order = level.Order(site);
    ASSERT_NE(order, nullptr);
    ASSERT_NE(order->CurrentOrderInfo(), nullptr) << site;
    EXPECT_EQ(order->CurrentOrderInfo()->ProgressPercentage(), 0.0f) << site;
  }
  EXPECT_TRUE(logged("stored level 3 is outside 1..2; set to 2"));
  EXPECT_TRUE(logged("stored level 2 is past the site's 1 orders"));
  EXPECT_TRUE(logged("stored level -4 is outside 1.."));
  EXPECT_TRUE(
      logged("stored order townHall_orderString is unusable (part 1: currentResourceCount "
             "2147483647 is outside 0..1000000)"));
  EXPECT_EQ(engine::Store::GetInt("townHall_level"), 1);
  ASSERT_NE(level.Order("townHall")->CurrentOrderInfo(), nullptr);
  OrderManager* workshop = level.Order("workshop");
  ASSERT_NE(workshop->CurrentOrderInfo(), nullptr);
  EXPECT_TRUE(workshop->CurrentOrderInfo()->isOrderFinished());

  // Nothing blocks: a visit to the workshop completes it and the map opens as usual.
  Autopilot& pilot = level.Pilot();
  ASSERT_TRUE(level.RunUntil(120, [&] { return level.Complete("WorkshopSite"); })) << pilot.goal();
  level.Run(3);
  EXPECT_TRUE(level.Shown("HouseSite"));
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
}

}  // namespace
