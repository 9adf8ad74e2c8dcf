/*
 * Drives PlayerUpgrade by calling CapacityButton directly and reading what changes: the stored
 * level, the pile's capacity, the done event, the log and, where prices are set, the cash and the
 * button. An upgrade reads its starting level from the current Store when its object is activated,
 * so a test sets stored values first and builds the upgrade after. The base fixture has no price
 * list, which makes presses free; the derived one adds a wallet, prices and UI parts. One further
 * test covers the pad that opens the upgrade panel.
 */
#include "game/vehicle/player_upgrade.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "engine/ui/ui_components.h"
#include "game/lib/inventory/inventory_storing_manager.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/engine/storage/commit_probe.h"
#include "tests/support/world_fixture.h"

using engine::Store;

namespace {

class PlayerUpgradeTest : public testkit::WorldTest {
 protected:
  PlayerUpgradeTest() {
    // The current store is static state, so each test gets a fresh in-memory one; otherwise a
    // car_capacityLevel left by one test would set the starting level of the next.
    Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    pile = Make("pile")->AddComponent<StackPlace>();
    // No capacity list here contains 3, so a pile still at 3 shows that the upgrade never applied
    // a capacity.
    pile->maxCapacity = 3;
  }
  PlayerUpgrade* MakeUpgrade(std::vector<int> capacities) {
    // The object stays inactive until its fields are filled, because activation applies the
    // starting capacity: tests read it right after this call, with no step between.
    engine::GameObject* go = MakeInactive("upgrade");
    upgrade = go->AddComponent<PlayerUpgrade>();
    upgrade->saveKey = "car";
    upgrade->capacityList = std::move(capacities);
    upgrade->stackPlace = pile;
    auto* effect = go->AddComponent<PlayerUpgradeEffect>();
    effect->playerUpgrade = upgrade;
    effect->upgradeParticle = go->AddComponent<engine::ParticleSystem>();
    // Keeps activation from starting the effect, so a playing particle can only come from a press.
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
  for (const Press& p : {Press{2, 15}, Press{3, 20}, Press{3, 20}}) {
    // Stopped before each press, so that isPlaying below proves this press started the effect, not
    // an earlier one.
    particle->Stop();
    upgrade->CapacityButton();
    EXPECT_EQ(Store::GetInt("car_capacityLevel", 0), p.level);
    EXPECT_EQ(pile->MaxCapacity(), p.capacity);
    EXPECT_TRUE(particle->isPlaying());  // also at the last level
  }
  // The third press finds level 3 of 3 and raises nothing, yet it still counts as done, plays the
  // effect and logs level 3 a second time.
  EXPECT_EQ(done, 3);
  EXPECT_EQ(log().Count(" >>> MAX capacity upgrade"), 1);
  EXPECT_TRUE(log().Contains(" capacity upgrade Done,  level: 2"));
  EXPECT_EQ(log().Count(" capacity upgrade Done,  level: 3"), 2);
}

TEST_F(PlayerUpgradeTest, TheStoredLevelGivesTheStartingCapacity) {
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

  // Level 7 with two capacities falls back to the last entry, 15. The new upgrade shares the key
  // and the pile with the first one.
  Store::SetInt("car_capacityLevel", 7);
  MakeUpgrade({10, 15});
  EXPECT_EQ(pile->MaxCapacity(), 15);
  EXPECT_TRUE(log().Contains(
      "vehicle: PlayerUpgrade on 'upgrade': stored capacity level 7 is not in 1..2"));
}

TEST_F(PlayerUpgradeTest, ThePadOpensTheUpgradePanelWhileThePlayerStandsOnIt) {
  // Panel registration is static and outlives a test's world, so it is cleared before and after.
  GameUIPanelsManager::Reset();
  engine::GameObject* panelObject = MakeInactive("upgrade panel");
  auto* panel = panelObject->AddComponent<UpgradePanel>();
  panel->content = Make("content", panelObject);
  panelObject->SetActive(true);

  auto* pad = Make("pad")->AddComponent<UpgradePad>();
  engine::GameObject* car = Make("car");
  car->AddComponent<PlayerManager>();
  auto* body = Make("body", car)->AddComponent<engine::BoxCollider>();
  // This local collider hides the fixture's StackPlace of the same name. Body and pile both sit
  // under the car that carries PlayerManager, so the pad sees one player as two colliders and may
  // close only when the last has left.
  auto* pile = Make("pile", car)->AddComponent<engine::BoxCollider>();
  auto* crate = Make("crate")->AddComponent<engine::BoxCollider>();

  pad->OnTriggerEnter(*crate);  // not the player
  EXPECT_FALSE(panel->IsActive());
  pad->OnTriggerEnter(*body);
  pad->OnTriggerEnter(*pile);
  EXPECT_TRUE(panel->IsActive());
  pad->OnTriggerExit(*body);
  EXPECT_TRUE(panel->IsActive());  // the pile is still on the pad
  pad->OnTriggerExit(*pile);
  EXPECT_FALSE(panel->IsActive());
  GameUIPanelsManager::Reset();
}

}  // namespace

namespace {

TEST(CapacityPrice, EachStepCostsItsEntryAndLevelsPastTheListTheLast) {
  const std::vector<int> prices{10, 25, 50, 100};
  struct Case {
    int level;
    int price;
  };
  // Level n costs entry n - 1, clamped to the list: level 2 costs 25, level 5 the last entry, 100,
  // and level 0 the first, 10. At the int limits, plain level - 1 or level + 1 arithmetic would
  // overflow. The lowest int is written as a subtraction because 2147483648 does not fit an int.
  for (const Case& c : {Case{1, 10}, Case{2, 25}, Case{3, 50}, Case{4, 100}, Case{5, 100},
                        Case{2147483647, 100}, Case{0, 10}, Case{-2147483647 - 1, 10}})
    EXPECT_EQ(PlayerUpgrade::Price(prices, c.level), c.price) << "level " << c.level;
  EXPECT_EQ(PlayerUpgrade::Price({}, 3), 0);  // no list: upgrades are free
}

class PaidUpgradeTest : public PlayerUpgradeTest {
 protected:
  PaidUpgradeTest() {
    engine::GameObject* player = Make("player");
    wallet = player->AddComponent<ResourceInventory>();
    // The local object hides the member button, hence this->button below.
    engine::GameObject* button = Make("button");
    image = button->AddComponent<engine::Image>();
    this->button = button->AddComponent<engine::Button>();
    label = Make("label", button)->AddComponent<engine::Text>();
  }
  PlayerUpgrade* MakePaid() {
    engine::GameObject* go = MakeInactive("upgrade");
    upgrade = go->AddComponent<PlayerUpgrade>();
    upgrade->saveKey = "car";
    upgrade->capacityList = {10, 15, 20};
    // One price fewer than capacities: 10 pays for level 1 to 2, 25 for level 2 to 3.
    upgrade->priceList = {10, 25};
    upgrade->stackPlace = pile;
    // Takes whatever wallet points to at the time of the call, so a test that swaps the wallet
    // must do so before MakePaid.
    upgrade->cashInventory = wallet;
    upgrade->upgradeButton = button;
    upgrade->buttonImage = image;
    upgrade->priceText = label;
    go->SetActive(true);
    Step();
    return upgrade;
  }
  ResourceInventory* wallet = nullptr;
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;
};

TEST_F(PaidUpgradeTest, APressWithoutTheCashChangesNothingAndAPaidOneTakesThePriceOnce) {
  wallet->Add("cash", 9);
  MakePaid();
  int done = 0;
  upgrade->OnCapacityUpgradeDone.Add([&done] { ++done; });
  EXPECT_EQ(label->text, "Upgrade 10");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(image->color, upgrade->buttonColorDimmed);

  // The call bypasses the disabled button, so the refusal has to come from CapacityButton itself.
  upgrade->CapacityButton();  // 9 of 10
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(Store::HasKey("car_capacityLevel"));
  EXPECT_EQ(pile->MaxCapacity(), 10);
  EXPECT_EQ(wallet->GetItemAmount("cash"), 9);
  EXPECT_TRUE(log().Contains("vehicle: the capacity upgrade costs 10 cash; the player holds 9"));

  wallet->Add("cash", 21);  // 30: the button wakes as the count changes
  // No step runs after the cash is added, so the button must refresh on the inventory change, not
  // on the next frame.
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(image->color, upgrade->buttonColor);
  upgrade->CapacityButton();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Store::GetInt("car_capacityLevel"), 2);
  EXPECT_EQ(pile->MaxCapacity(), 15);
  EXPECT_EQ(wallet->GetItemAmount("cash"), 20);  // 10 taken, once
  EXPECT_EQ(label->text, "Upgrade 25");
  EXPECT_FALSE(button->interactable);

  upgrade->CapacityButton();  // 20 of 25
  EXPECT_EQ(wallet->GetItemAmount("cash"), 20);
  EXPECT_EQ(Store::GetInt("car_capacityLevel"), 2);

  wallet->Add("cash", 5);
  upgrade->CapacityButton();
  EXPECT_EQ(wallet->GetItemAmount("cash"), 0);
  EXPECT_EQ(pile->MaxCapacity(), 20);
  EXPECT_EQ(label->text, "Max");
  EXPECT_FALSE(button->interactable);
  wallet->Add("cash", 500);
  upgrade->CapacityButton();  // at the top: nothing more is taken
  EXPECT_EQ(wallet->GetItemAmount("cash"), 500);
  // Two paid presses and the one at the top; the two refused for lack of cash raise no event.
  EXPECT_EQ(done, 3);
}

TEST_F(PaidUpgradeTest, APaidPressStoresThePriceAndTheLevelInOneCommit) {
  std::string error;
  auto owned =
      std::make_unique<engine::testing::CommitProbe>(engine::SqliteBackend::OpenInMemory(&error));
  // Taken before the move below; the store then owns the probe, so the pointer is good only while
  // that store lives.
  engine::testing::CommitProbe* probe = owned.get();
  Store::SetCurrent(engine::KeyValueStore::WithBackend(std::move(owned), {}, false));
  engine::GameObject* player = MakeInactive("stored player");
  wallet = player->AddComponent<ResourceInventory>();
  auto* storing = player->AddComponent<Korvale::Inventory::InventoryStoringManager>();
  storing->inventoryPrefsKey = "PlayerInventory";
  // The inventory saves itself on every change, so taking the price triggers a write of its own.
  // It must share a commit with the level, or an interruption between the two could keep the
  // payment and lose the upgrade.
  storing->saveOnInventoryChanges = true;
  player->SetActive(true);
  wallet->Add("cash", 40);
  MakePaid();
  using Writes = std::vector<std::pair<std::string, std::string>>;
  struct Press {
    Writes writes;  // what the press stores, all in one commit
  };
  const Press presses[] = {
      {{{"PlayerInventory", R"({"cash":30})"}, {"car_capacityLevel", "2"}}},
      {{{"PlayerInventory", R"({"cash":5})"}, {"car_capacityLevel", "3"}}},
      {{}},  // the top: nothing to pay, nothing stored, never a level beyond the list
  };
  for (const Press& p : presses) {
    // Drops writes from setup and earlier presses; commits are compared as a difference for the
    // same reason.
    probe->writes.clear();
    const int commitsBefore = probe->commits;
    upgrade->CapacityButton();
    EXPECT_EQ(probe->writes, p.writes);
    EXPECT_EQ(probe->commits - commitsBefore, p.writes.empty() ? 0 : 1);
  }
  EXPECT_EQ(Store::GetInt("car_capacityLevel"), 3);
}

}  // namespace
