/*
 * Checks how capacity upgrades reach the pile and how the pad shows the upgrade panel.
 * PlayerUpgrade keeps a level, counted from 1, in the store under its saveKey and gives the pile
 * the matching entry of capacityList, on activation and again on each button press. A
 * PlayerUpgradeEffect beside it plays a particle on every press. The pad test stands apart and
 * calls the trigger handlers directly.
 */
#include "game/vehicle/player_upgrade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

using engine::Store;

namespace {

class PlayerUpgradeTest : public testkit::WorldTest {
 protected:
  PlayerUpgradeTest() {
    Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    pile = Make("pile")->AddComponent<StackPlace>();
    // In none of the lists used below, so reading 3 means that no upgrade has written to the pile.
    pile->maxCapacity = 3;
  }
  PlayerUpgrade* MakeUpgrade(std::vector<int> capacities) {
    // Inactive until every field is set, because activation already reads the stored level and
    // sets the capacity. A second call in one test adds another upgrade on the same pile and moves
    // `upgrade` and `particle` to it.
    engine::GameObject* go = MakeInactive("upgrade");
    upgrade = go->AddComponent<PlayerUpgrade>();
    upgrade->saveKey = "car";
    upgrade->capacityList = std::move(capacities);
    upgrade->stackPlace = pile;
    auto* effect = go->AddComponent<PlayerUpgradeEffect>();
    effect->playerUpgrade = upgrade;
    effect->upgradeParticle = go->AddComponent<engine::ParticleSystem>();
    effect->upgradeParticle->playOnAwake = false;
    particle = effect->upgradeParticle.Get();
    go->SetActive(true);
    return upgrade;
  }
  StackPlace* pile = nullptr;
  PlayerUpgrade* upgrade = nullptr;
  engine::ParticleSystem* particle = nullptr;
};

TEST_F(PlayerUpgradeTest, PressesRaiseTheCapacityUpToTheLastLevel) {
  MakeUpgrade({10, 15, 20});
  EXPECT_EQ(pile->MaxCapacity(), 10);
  int done = 0;
  upgrade->OnCapacityUpgradeDone.Add([&done] { ++done; });
  struct Press {
    int level;
    int capacity;
  };
  // Activation starts at level 1, capacity 10. Level n uses entry n - 1, so the presses give 15,
  // then 20, and the third stays at level 3.
  for (const Press& p : {Press{2, 15}, Press{3, 20}, Press{3, 20}}) {
    // Stopped first, so that playing afterwards is the work of this press.
    particle->Stop();
    upgrade->CapacityButton();
    EXPECT_EQ(Store::GetInt("car_capacityLevel", 0), p.level);
    EXPECT_EQ(pile->MaxCapacity(), p.capacity);
    EXPECT_TRUE(particle->isPlaying());  // also at the last level
  }
  EXPECT_EQ(done, 3);
  EXPECT_EQ(log().Count(" >>> MAX capacity upgrade"), 1);
  EXPECT_TRUE(log().Contains(" capacity upgrade Done,  level: 2"));
  EXPECT_EQ(log().Count(" capacity upgrade Done,  level: 3"), 2);
}

TEST_F(PlayerUpgradeTest, TheStoredLevelGivesTheStartingCapacity) {
  // Must come before MakeUpgrade, which reads the level on activation; level 2 selects the second
  // entry, 15.
  Store::SetInt("car_capacityLevel", 2);
  MakeUpgrade({10, 15, 20});
  EXPECT_EQ(pile->MaxCapacity(), 15);
}

TEST_F(PlayerUpgradeTest, BadListsAndLevelsAreOneErrorLine) {
  MakeUpgrade({});
  EXPECT_EQ(pile->MaxCapacity(), 3);
  EXPECT_TRUE(log().Contains("vehicle: PlayerUpgrade on 'upgrade' has an empty capacityList"));
  upgrade->CapacityButton();
  EXPECT_EQ(pile->MaxCapacity(), 3);

  Store::SetInt("car_capacityLevel", 7);
  // Level 7 is beyond the two entries, so the last one, 15, applies.
  MakeUpgrade({10, 15});
  EXPECT_EQ(pile->MaxCapacity(), 15);
  EXPECT_TRUE(log().Contains(
      "vehicle: PlayerUpgrade on 'upgrade': stored capacity level 7 is not in 1..2"));
}

TEST_F(PlayerUpgradeTest, ThePadOpensTheUpgradePanelWhileThePlayerStandsOnIt) {
  // The panels manager is reached through static calls and is not tied to this test's world, so it
  // is cleared before and after.
  GameUIPanelsManager::Reset();
  engine::GameObject* panelObject = MakeInactive("upgrade panel");
  auto* panel = panelObject->AddComponent<UpgradePanel>();
  panel->content = Make("content", panelObject);
  panelObject->SetActive(true);

  auto* pad = Make("pad")->AddComponent<UpgradePad>();
  engine::GameObject* car = Make("car");
  // The manager sits on the parent while the colliders are on its children, so the pad has to find
  // the player from a child collider.
  car->AddComponent<PlayerManager>();
  auto* body = Make("body", car)->AddComponent<engine::BoxCollider>();
  auto* pile = Make("pile", car)->AddComponent<engine::BoxCollider>();
  auto* crate = Make("crate")->AddComponent<engine::BoxCollider>();

  pad->OnTriggerEnter(*crate);  // not the player
  EXPECT_FALSE(panel->IsActive());
  pad->OnTriggerEnter(*body);
  // Two player colliders are now on the pad; the panel closes only when both have left.
  pad->OnTriggerEnter(*pile);
  EXPECT_TRUE(panel->IsActive());
  pad->OnTriggerExit(*body);
  EXPECT_TRUE(panel->IsActive());  // the pile is still on the pad
  pad->OnTriggerExit(*pile);
  EXPECT_FALSE(panel->IsActive());
  GameUIPanelsManager::Reset();
}

}  // namespace
