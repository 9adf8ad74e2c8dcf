// Plays the playable scene's building sites headless: a loaded vehicle drives to the workshop
// site, delivers its logs, the building grows stage by stage and completes, the house site
// appears; a restart of the scene from the same save rebuilds the map as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/items/resource_items_list.h"
#include "game/orders/building_create.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_ui_manager.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class OrdersSceneTest : public ::testing::Test {
 protected:
  OrdersSceneTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    Restart();
  }
  ~OrdersSceneTest() override {
    world_.reset();
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }

  /// A fresh World with the playable scene, as a new start of the process (the save stays).
  void Restart() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    EXPECT_TRUE(GameLayers::Load(*world_));
    input_ = &engine::InputSystem::Install(*world_);
    input_->SetScreenSize(1280, 720);
    engine::UISystem::Install(*world_);
    ASSERT_TRUE(engine::SceneManager::Of(*world_).LoadNow("playable").ok) << log_.Texts().back();
    world_->Run(2, kDt);
    // Tap the start screen away, as the player does.
    input_->FeedPointer(true, 640, 360);
    world_->Step(kDt);
    input_->FeedPointer(false);
    world_->Step(kDt);
  }

  engine::GameObject* Find(const std::string& path) const {
    engine::GameObject* go = world_->Find("Sites");
    size_t start = 0;
    while (go && start < path.size()) {
      const size_t end = path.find('/', start);
      const std::string name = path.substr(start, end == std::string::npos ? end : end - start);
      engine::GameObject* next = nullptr;
      for (int i = 0; i < go->ChildCount(); ++i)
        if (go->Child(i)->Name() == name) next = go->Child(i);
      go = next;
      start = end == std::string::npos ? path.size() : end + 1;
    }
    return go;
  }

  /// `count` items of a kind on the vehicle's pile, as a harvest puts them there.
  void LoadVehicle(const std::string& kind, int count) {
    StackPlace* pile = PlayerManager::instance->stackPlace.Get();
    const ResourceItemsList* catalogue =
        engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
    ASSERT_NE(catalogue, nullptr);
    for (int i = 0; i < count; ++i) {
      ResourceItem* item = world_->Instantiate(*catalogue->GetItemTemplate(kind));
      item->transform().SetPosition(pile->transform().position());
      ASSERT_TRUE(pile->AddToStack(item));
    }
  }

  /// Drags the finger from the screen's centre towards `target` (x, z) every frame, as a
  /// player steering by sight, until the vehicle is within `within` metres; then lets go.
  /// False when it did not arrive within `maxFrames`.
  bool DriveTo(float x, float z, float within, int maxFrames) {
    const engine::Transform& car = PlayerManager::instance->transform();
    bool down = false;
    for (int frame = 0; frame < maxFrames; ++frame) {
      const engine::Vector3 p = car.position();
      const float dx = x - p.x, dz = z - p.z;
      const float distance = std::sqrt(dx * dx + dz * dz);
      if (distance < within) {
        input_->FeedPointer(false);
        world_->Run(30, kDt);  // coast to a stop
        return true;
      }
      const float reach = 120.0f;
      const float sx = 640.0f + dx / distance * reach, sy = 360.0f + dz / distance * reach;
      if (!down) {
        input_->FeedPointer(true, 640, 360);
        down = true;
        world_->Step(kDt);
      }
      input_->FeedPointerMove(sx, sy);
      world_->Step(kDt);
    }
    input_->FeedPointer(false);
    return false;
  }

  int ShownStage(const std::string& site) const {
    const auto* building = Find(site + "/Building")->GetComponent<BuildingCreate>();
    for (size_t i = 0; i < building->fbxList.size(); ++i)
      if (building->fbxList[i]->activeSelf()) return static_cast<int>(i);
    return -1;
  }

  engine::LogCapture log_;
  std::unique_ptr<engine::World> world_;
  engine::InputSystem* input_ = nullptr;
};

TEST_F(OrdersSceneTest, AFreshMapShowsOnlyTheWorkshopSite) {
  EXPECT_TRUE(Find("WorkshopSite")->activeInHierarchy());
  for (const char* locked : {"HouseSite", "KilnSite", "ShopSite", "TownHallSite"})
    EXPECT_FALSE(Find(locked)->activeInHierarchy()) << locked;
  EXPECT_EQ(ShownStage("WorkshopSite"), -1);
}

TEST_F(OrdersSceneTest, DeliveringLogsBuildsTheWorkshopAndTheMapSurvivesARestart) {
  LoadVehicle("log", 8);
  auto* building = Find("WorkshopSite/Building")->GetComponent<BuildingCreate>();
  std::vector<int> stages;
  building->OnChangeFbx.Add([&](engine::GameObject* shown) {
    const int stage = ShownStage("WorkshopSite");
    EXPECT_EQ(building->fbxList[static_cast<size_t>(stage)].Get(), shown);
    if (stages.empty() || stages.back() != stage) stages.push_back(stage);
  });
  // The workshop's order place is on its west side, at (6, −2).
  ASSERT_TRUE(DriveTo(6.0f, -2.0f, 1.0f, 900));
  auto* manager = Find("WorkshopSite/Construction")->GetComponent<OrderManager>();
  auto* panel = Find("WorkshopSite/Construction/Panel")->GetComponent<OrderUIManager>();
  EXPECT_TRUE(panel->isPlayerInside);

  for (int frame = 0; frame < 600 && !engine::Store::HasKey("workshop_isCompleted"); ++frame)
    world_->Step(kDt);
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, 4})) << "the building grows stage by stage";
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
  EXPECT_EQ(PlayerManager::instance->stackPlace->UsedCapacity(), 0);
  EXPECT_EQ(manager->OrderLevel(), 2);
  EXPECT_FALSE(Find("HouseSite")->activeInHierarchy());
  world_->Run(200, kDt);  // one frame and 2 s later the next site appears
  EXPECT_TRUE(Find("HouseSite")->activeInHierarchy());
  EXPECT_FALSE(Find("WorkshopSite/Construction")->activeSelf());
  EXPECT_FALSE(Find("KilnSite")->activeInHierarchy());

  Restart();
  EXPECT_TRUE(Find("HouseSite")->activeInHierarchy());
  EXPECT_FALSE(Find("WorkshopSite/Construction")->activeSelf());
  EXPECT_EQ(ShownStage("WorkshopSite"), 4) << "the finished building is back";
  EXPECT_EQ(ShownStage("HouseSite"), -1);
  EXPECT_FALSE(Find("KilnSite")->activeInHierarchy());
}

TEST_F(OrdersSceneTest, ASaveWithEverySiteCompleteOpensTheWholeMap) {
  for (const char* key : {"workshop", "house", "kiln", "shop", "townHall"})
    engine::Store::SetInt(std::string(key) + "_isCompleted", 1);
  Restart();
  for (const char* site : {"WorkshopSite", "HouseSite", "KilnSite", "ShopSite", "TownHallSite"}) {
    EXPECT_TRUE(Find(site)->activeInHierarchy()) << site;
    EXPECT_FALSE(Find(std::string(site) + "/Construction")->activeSelf()) << site;
  }
}

}  // namespace
