// The level played end to end by the autopilot, headless, through the real playable scene and
// a real save file: a fresh save to the first building; a process killed during a delivery
// pass resumes the order from its stored snapshot; the whole chain of sites up to the town
// hall, on several seeds; a recorded game replayed gives the same stored values; a damaged save
// still plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "app/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/shell/away_clock.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kPerSecond = 60;

using Entries = std::vector<std::pair<std::string, std::string>>;

// One start of the game: the playable scene in a fresh World on the current save store.
class Level {
 public:
  explicit Level(uint64_t seed = 7) {
    engine::Random::InitState(seed);
    EXPECT_TRUE(GameLayers::Load(world));
    input = &engine::InputSystem::Install(world);
    input->SetScreenSize(720, 1280);
    engine::UISystem::Install(world);
    loaded = engine::SceneManager::Of(world).LoadNow("playable").ok;
  }
  ~Level() { world.SendApplicationQuit(); }

  Autopilot& Pilot() {
    Autopilot& pilot = Autopilot::Install(world);
    pilot.onProgress = [this](const std::string& line) { progress.push_back(line); };
    return pilot;
  }

  /// Steps until `done` holds (checked every simulated second) or `seconds` have passed.
  bool RunUntil(double seconds, const std::function<bool()>& done) {
    for (int frame = 1; frame <= seconds * kPerSecond; ++frame) {
      world.Step(kDt);
      if (frame % kPerSecond == 0 && done()) return true;
    }
    return done();
  }

  OrderManager* Order(const std::string& saveKey) const {
    for (OrderManager* m : world.FindObjectsOfType<OrderManager>(true))
      if (m->saveKey == saveKey) return m;
    return nullptr;
  }
  /// The object of that name, shown or not.
  engine::GameObject* Named(const std::string& name) const {
    engine::GameObject* found = nullptr;
    world.ForEachObject(
        [&](engine::GameObject& go) {
          if (!found && go.Name() == name) found = &go;
        },
        true);
    return found;
  }
  bool Shown(const std::string& name) const {
    engine::GameObject* go = Named(name);
    return go && go->activeInHierarchy();
  }
  OrderCompletion* Site(const std::string& name) const {
    engine::GameObject* site = Named(name);
    return site ? site->GetComponentInChildren<OrderCompletion>(true) : nullptr;
  }
  bool Complete(const std::string& name) const {
    OrderCompletion* site = Site(name);
    return site && site->isCompleted();
  }
  static int Missing(const OrderManager& m) {
    int n = 0;
    if (const OrderInfo* info = m.CurrentOrderInfo())
      for (const OrderInfoPart& part : info->orderList)
        n += part.currentResourceCount;
    return n;
  }

  engine::World world;
  engine::InputSystem* input = nullptr;
  bool loaded = false;
  std::vector<std::string> progress;
};

class AutopilotLevelTest : public ::testing::Test {
 protected:
  AutopilotLevelTest() {
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    OpenSave();
  }
  ~AutopilotLevelTest() override {
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }
  void OpenSave() {
    engine::Store::SetCurrent(nullptr);  // closes the file first
    engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(dir_ / "save.db"));
    ASSERT_FALSE(engine::Store::Current().IsInMemory());
  }

  engine::testing::TempDir dir_;
  engine::LogCapture log_;
};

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
    EXPECT_GE(s.itemsHarvested, 8);           // the workshop takes 8 logs, all from trees
    level.RunUntil(3, [] { return false; });  // the unlock runs after its delay
    EXPECT_TRUE(level.Shown("HouseSite"));
  }
  // A new start of the process on the same file.
  OpenSave();
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
  EXPECT_EQ(engine::Store::GetInt("workshop_level"), 2);
  Level again;
  ASSERT_TRUE(again.loaded);
  again.RunUntil(1, [] { return false; });
  EXPECT_TRUE(again.Complete("WorkshopSite"));
  EXPECT_TRUE(again.Shown("HouseSite"));
}

// Reads one int from the pipe; false at its end.
bool ReadInt(int fd, int32_t* out) {
  char* dst = reinterpret_cast<char*>(out);
  size_t got = 0;
  while (got < sizeof *out) {
    const ssize_t n = read(fd, dst + got, sizeof *out - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The child: plays a fresh save under the autopilot and reports the workshop's missing count
// on the pipe each time it changed (after the frame, so its snapshot is stored). Once 5 or
// fewer are missing it waits on `hold` (never written), so the kill lands in the middle of the
// delivery pass, with logs still to deliver, however fast the pass runs. Never returns.
[[noreturn]] void PlayingChild(const std::filesystem::path& save, int fd, int hold) {
  engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(save));
  engine::Analytics::SetCurrent(engine::Analytics::InMemory());
  Level level;
  if (!level.loaded) _exit(2);
  level.Pilot();
  OrderManager* workshop = level.Order("workshop");
  if (!workshop) _exit(3);
  int32_t last = Level::Missing(*workshop);
  for (int frame = 0; frame < 600 * kPerSecond; ++frame) {
    level.world.Step(kDt);
    const int32_t missing = Level::Missing(*workshop);
    if (missing != last && write(fd, &missing, sizeof missing) != sizeof missing) _exit(4);
    last = missing;
    if (missing <= 5) {
      char byte;
      while (read(hold, &byte, 1) < 0 && errno == EINTR) {
      }
      _exit(6);
    }
  }
  _exit(5);
}

TEST_F(AutopilotLevelTest, AGameKilledDuringADeliveryResumesTheOrderFromItsSnapshot) {
  engine::Store::SetCurrent(nullptr);
  int fds[2], hold[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    close(hold[1]);
    PlayingChild(dir_ / "save.db", fds[1], hold[0]);
  }
  close(fds[1]);
  close(hold[0]);
  // Kill it once the pass has taken a few of the 8 logs (it then waits between two frames).
  int32_t missing = 8;
  while (missing > 5)
    ASSERT_TRUE(ReadInt(fds[0], &missing)) << "the child stopped early";
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int32_t reported = missing;
  while (ReadInt(fds[0], &missing))
    reported = missing;  // written before the kill
  close(fds[0]);
  close(hold[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_GT(reported, 0) << "logs were still to deliver";

  OpenSave();
  Level level;
  ASSERT_TRUE(level.loaded);
  level.RunUntil(1, [] { return false; });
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
  std::string progress;
  for (const std::string& line : level.progress)
    progress += line + "\n";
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
    replay.world.Step(kDt);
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
  const auto logged = [&](const std::string& text) {
    for (const std::string& line : log_.Texts())
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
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
  level.RunUntil(3, [] { return false; });
  EXPECT_TRUE(level.Shown("HouseSite"));
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
}

}  // namespace
