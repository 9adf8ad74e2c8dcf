// The economy end to end, headless, on the playable scene: cash buildings fill their piles for
// the time the game was closed, no more than a pile holds, and say so in the "while you were
// away" note; the HUD shows the player's spendable cash once, kept in "PlayerMoney" too.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/hud/ui_resource_manager.h"
#include "game/shell/away_clock.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/level/level_fixture.h"

namespace {

constexpr int64_t kNow = 1798000000;

class EconomyE2ETest : public testkit::SaveFileTest {
 protected:
  EconomyE2ETest() {
    AwayClock::SetClock([] { return kNow; });
    // The house is built: its cash producer runs from the start.
    engine::Store::SetInt("workshop_isCompleted", 1);
    engine::Store::SetInt("house_isCompleted", 1);
  }
  ~EconomyE2ETest() override {
    End();
    AwayClock::SetClock({});
  }
  // A new start on the same store; the last one ends without quitting, so only what play
  // stored carries over.
  bool Load() {
    End();
    level.emplace(testkit::LevelOptions{.seed = 3});
    return level->loaded;
  }
  void End() {
    if (level) level->Abandon();
    level.reset();
  }
  void Run(float seconds) { level->Run(seconds); }
  engine::GameObject* At(const std::string& path) const { return level->Named(path); }
  int HousePile() const {
    engine::GameObject* producer = At("Stations/HouseCash");
    const StackPlace* pile =
        producer ? producer->GetComponentInChildren<StackPlace>(true) : nullptr;
    return pile ? pile->UsedCapacity() : -1;
  }
  std::string Note() const {
    engine::GameObject* content = At("UI/AwayNote/Content");
    if (!content || !content->activeInHierarchy()) return {};
    return content->GetComponentInChildren<engine::Text>()->text;
  }

  std::optional<testkit::Level> level;
};

TEST_F(EconomyE2ETest, ClosedGamesProduceCashForTheirTimeUpToThePilesCapacity) {
  struct Case {
    int64_t away;
    int pile;
    const char* note;
  };
  const Case cases[] = {
      {10, 3, "While you were away\n3 cash waits at your buildings"},          // one per 3 s
      {3 * 3600, 20, "While you were away\n20 cash waits at your buildings"},  // the pile's 20
      {-3600, 0, ""},  // the clock went back: nothing, and no note
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    engine::Store::SetString("LastSeen", std::to_string(kNow - c.away));
    ASSERT_TRUE(Load());
    Run(0.5f);
    EXPECT_EQ(HousePile(), c.pile) << "away " << c.away;
    Run(1.0f);
    EXPECT_EQ(Note(), c.note) << "away " << c.away;
    EXPECT_EQ(engine::Store::GetString("LastSeen"), std::to_string(kNow));
  }
  // A first start ever has no stored time.
  engine::Store::DeleteKey("LastSeen");
  ASSERT_TRUE(Load());
  Run(0.5f);
  EXPECT_EQ(HousePile(), 0);
}

TEST_F(EconomyE2ETest, TheHudShowsTheSpendableCashOnceAndPlayerMoneyFollowsIt) {
  engine::Store::SetString("PlayerInventory", R"({"cash":37})");
  engine::Store::SetInt("PlayerMoney", 5);  // an old figure that nothing kept up to date
  ASSERT_TRUE(Load());
  Run(0.2f);
  level->world.FindObjectOfType<StartPanel>()->TapToStart();  // the HUD opens with play
  Run(0.2f);
  engine::GameObject* cashView = At("UI/GamePlayPanel/Content/Cash");
  ASSERT_NE(cashView, nullptr);
  const engine::Text* cashText = cashView->GetComponentInChildren<engine::Text>(true);
  ASSERT_NE(cashText, nullptr);
  EXPECT_EQ(cashText->text, "37");
  EXPECT_EQ(engine::Store::GetInt("PlayerMoney"), 37);
  ResourceInventory* held = PlayerManager::instance->resourceInventory.Get();
  held->Remove("cash", 7);
  EXPECT_EQ(cashText->text, "30");
  EXPECT_EQ(engine::Store::GetInt("PlayerMoney"), 30);
  // No resource counter repeats it.
  const auto* counters = level->world.FindObjectOfType<UIResourceManager>();
  ASSERT_NE(counters, nullptr);
  for (const auto& pack : counters->Packs())
    EXPECT_NE(pack->itemName(), "cash");
}

}  // namespace
