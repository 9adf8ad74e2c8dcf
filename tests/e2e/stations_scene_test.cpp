// Plays the stations of the first playable scene headless: the vehicle is put down at a
// station's volume with a load, as if it had driven there, and the frames run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/orders/order_manager.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/stations/factory_manager.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace {

class StationsSceneTest : public testkit::WorldTest {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  StationsSceneTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    // The sites whose completion shows the stations are done: the workshop (sawmill), the
    // house (market ruin, and its cash producer) and the kiln site (kiln).
    for (const char* site : {"workshop", "house", "kiln"})
      engine::Store::SetInt(std::string(site) + "_isCompleted", 1);
    Prepare();
  }
  void Prepare() {
    EXPECT_TRUE(GameLayers::Load(world()));
    engine::InputSystem::Install(world()).SetScreenSize(1280, 720);
    engine::UISystem::Install(world());
  }
  /// A new process over the same save: a fresh World opening the scene again.
  void Restart() {
    world_ = std::make_unique<engine::World>();
    Prepare();
    Open();
  }
  ~StationsSceneTest() override {
    world_.reset();
    engine::Analytics::SetCurrent(nullptr);
    engine::Store::SetCurrent(nullptr);
  }

  void Open() {
    ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
    player = PlayerManager::instance.Get();
    ASSERT_NE(player, nullptr);
    pile = player->stackPlace.Get();
    ASSERT_NE(pile, nullptr);
    Step(kDt);  // the first frame: the unlock chain has shown what is open
  }

  /// The object at `path` ("Stations/Sawmill/Intake"), found by names from the scene's root.
  engine::GameObject* At(const std::string& path) {
    engine::GameObject* go = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
      const size_t slash = path.find('/', from);
      const std::string name = path.substr(from, slash - from);
      if (!go) {
        go = world().Find(name);
      } else {
        engine::GameObject* next = nullptr;
        for (int c = 0; c < go->transform().childCount(); ++c)
          if (go->transform().GetChild(c)->gameObject().Name() == name)
            next = &go->transform().GetChild(c)->gameObject();
        go = next;
      }
      if (!go || slash == std::string::npos) break;
      from = slash + 1;
    }
    EXPECT_NE(go, nullptr) << path;
    return go;
  }

  /// Puts the vehicle down over `spot` (its volume's ground point), facing north.
  void ParkAt(const std::string& spot) {
    engine::Vector3 at = At(spot)->transform().position();
    at.y = 1;
    player->transform().SetPosition(at);
  }
  void ParkAway() { player->transform().SetPosition({0, 1, -8}); }

  /// Stacks `count` copies of the item template `kind` on the vehicle.
  void LoadVehicle(const std::string& kind, int count) {
    engine::GameObject* root = engine::Assets::LoadTemplate("templates/items/" + kind);
    ASSERT_NE(root, nullptr);
    const ResourceItem* original = root->GetComponent<ResourceItem>();
    for (int i = 0; i < count; ++i) {
      ResourceItem* item = world().Instantiate(*original);
      item->transform().SetPosition(pile->transform().position());
      ASSERT_TRUE(pile->AddToStack(item));
      item->SetInitialState(item->resourceStat_Collect);
    }
    Steps(60, kDt);
  }

  int Held(const std::string& kind) { return player->resourceInventory->GetItemAmount(kind); }

  PlayerManager* player = nullptr;
  StackPlace* pile = nullptr;
};

TEST_F(StationsSceneTest, LogsBecomePlanksAtTheSawmill) {
  Open();
  LoadVehicle("log", 6);
  ASSERT_EQ(Held("log"), 6);
  auto* factory = At("Stations/Sawmill")->GetComponent<FactoryManager>();
  StackPlace* output = factory->stackPlace_output.Get();
  engine::Text* label =
      At("Stations/Sawmill/OutputLabel/Canvas/Panel/Text")->GetComponent<engine::Text>();

  ParkAt("Stations/Sawmill/Intake");
  Steps(5 * 60, kDt);
  EXPECT_EQ(Held("log"), 0) << "every log was unloaded";
  ParkAway();
  Steps(6 * 60, kDt);  // the line works on with the vehicle gone
  EXPECT_EQ(output->UsedCapacity(), 6);
  EXPECT_EQ(label->text, "6/10");

  ParkAt("Stations/Sawmill/Outlet");
  Steps(4 * 60, kDt);
  EXPECT_EQ(Held("woodPlank"), 6);
  EXPECT_EQ(pile->UsedCapacity(), 6);
  EXPECT_FALSE(output->HasAnyItem());
  EXPECT_FALSE(At("Stations/Sawmill/OutputLabel/Canvas")->activeSelf());
}

TEST_F(StationsSceneTest, StonesBecomeBricksAtTheKiln) {
  Open();
  LoadVehicle("stone", 3);
  ParkAt("Stations/Kiln/Intake");
  Steps(3 * 60, kDt);
  ParkAway();
  Steps(5 * 60, kDt);
  ParkAt("Stations/Kiln/Outlet");
  Steps(3 * 60, kDt);
  EXPECT_EQ(Held("stone"), 0);
  EXPECT_EQ(Held("brick"), 3);
}

TEST_F(StationsSceneTest, TenBricksRebuildTheMarketWhichBuysAnythingForCash) {
  Open();
  engine::GameObject* open = At("Stations/Market/Open");
  engine::GameObject* ruin = At("Stations/Market/Ruin");
  ASSERT_FALSE(open->activeSelf());
  ASSERT_TRUE(ruin->activeSelf());

  LoadVehicle("brick", 10);
  ParkAt("Stations/Market/Ruin/Delivery");
  Steps(5 * 60, kDt);
  EXPECT_EQ(Held("brick"), 0);
  EXPECT_TRUE(open->activeSelf()) << "the mission's ten bricks rebuilt the market";
  EXPECT_FALSE(ruin->activeSelf());
  EXPECT_EQ(engine::Store::GetInt("market_isCompleted"), 1);

  // Anything sells: one cash item per item, into the market's cash pile.
  ParkAway();
  Steps(10, kDt);
  LoadVehicle("log", 3);
  LoadVehicle("stone", 2);
  ParkAt("Stations/Market/Open/Counter");
  Steps(3 * 60, kDt);
  EXPECT_FALSE(pile->HasAnyItem());
  StackPlace* cashPile = At("Stations/Market/Open/CashPile")->GetComponent<StackPlace>();
  EXPECT_EQ(cashPile->UsedCapacity(), 5);

  // The pickup point brings it into the player's count.
  ParkAt("Stations/Market/Open/Pickup");
  Steps(3 * 60, kDt);
  EXPECT_EQ(Held("cash"), 5);
  EXPECT_FALSE(cashPile->HasAnyItem());

  Restart();
  EXPECT_TRUE(At("Stations/Market/Open")->activeSelf()) << "the unlock is remembered";
  EXPECT_FALSE(At("Stations/Market/Ruin")->activeSelf());
}

TEST_F(StationsSceneTest, TheMissionsProgressSurvivesARestart) {
  Open();
  LoadVehicle("brick", 4);
  ParkAt("Stations/Market/Ruin/Delivery");
  Steps(3 * 60, kDt);
  ASSERT_EQ(Held("brick"), 0);

  Restart();
  const auto* mission = At("Stations/Market/Ruin/Mission")->GetComponent<OrderManager>();
  ASSERT_NE(mission->CurrentOrderInfo(), nullptr);
  EXPECT_EQ(mission->CurrentOrderInfo()->orderList.at(0).currentResourceCount, 6);
  EXPECT_TRUE(At("Stations/Market/Ruin")->activeSelf());
}

TEST_F(StationsSceneTest, TheFinishedHousesProducerFillsItsPileAndThePickupEmptiesIt) {
  Open();
  ASSERT_TRUE(At("Stations/HouseCash")->activeSelf()) << "the finished house switched it on";
  EXPECT_FALSE(At("Stations/ShopCash")->activeSelf());
  StackPlace* cashPile = At("Stations/HouseCash/CashPile")->GetComponent<StackPlace>();
  Steps(static_cast<int>(9.5f * 60), kDt);
  EXPECT_EQ(cashPile->UsedCapacity(), 3);
  ParkAt("Stations/HouseCash/Pickup");
  Steps(2 * 60, kDt);
  EXPECT_EQ(Held("cash"), 3);
}

TEST_F(StationsSceneTest, AtAFreshStartTheStationsWaitForTheSitesThatOpenThem) {
  engine::Store::DeleteAll();
  Open();
  for (const char* station : {"Sawmill", "Market", "Kiln", "HouseCash"}) {
    SCOPED_TRACE(station);
    EXPECT_FALSE(At(std::string("Stations/") + station)->activeSelf());
  }
}

}  // namespace
