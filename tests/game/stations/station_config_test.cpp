// Bad station content: each station left with one broken field writes one error line naming
// its object and the field, does nothing with it, and the world keeps running.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/animation.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/orders/order_manager.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/resource_inventory.h"
#include "game/stations/cash_collect.h"
#include "game/stations/cash_producer_manager.h"
#include "game/stations/factory_capacity_ui.h"
#include "game/stations/factory_input.h"
#include "game/stations/factory_manager.h"
#include "game/stations/sell_market.h"
#include "game/stations/sell_pack_manager.h"
#include "tests/game/stations/station_fixture.h"

namespace {

using Korvale::Stacking::StackTransform;

class StationConfigTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  }
  void TearDown() override {
    world_.reset();
    engine::Store::SetCurrent(nullptr);
  }
  StackPlace* Pile(engine::GameObject* under) {
    auto* pile = Make("Pile", under)->AddComponent<StackPlace>();
    pile->rows = pile->cols = 2;
    pile->maxCapacity = 10;
    return pile;
  }
};

struct BadCase {
  const char* name;
  /// Builds the station on the inactive object "Broken"; the object is then woken.
  std::function<void(engine::GameObject*)> build;
  const char* line;
};

TEST_F(StationConfigTest, OneLineNamesTheObjectAndTheField) {
  const BadCase cases[] = {
      {"market without its cash pile",
       [this](engine::GameObject* go) {
         auto* market = go->AddComponent<SellMarket>();
         market->deployTransform = Make("Drop", go)->AddComponent<StackTransform>();
         market->resourceItem_cash = MakeTemplate("cash");
         market->cashDropPoint = &go->transform();
         market->inputTriggerHelper = go->AddComponent<TriggerHelper>();
       },
       "stations: SellMarket on 'Broken': field 'cashStackPlace' is not set"},
      {"pickup without its pile",
       [this](engine::GameObject* go) {
         auto* pickup = go->AddComponent<CashCollect>();
         pickup->triggerHelper = go->AddComponent<TriggerHelper>();
         pickup->resourceItem = MakeTemplate("cash");
         pickup->resourceInventory = go->AddComponent<ResourceInventory>();
       },
       "stations: CashCollect on 'Broken': field 'stackPlace' is not set"},
      {"producer of an unknown item",
       [this](engine::GameObject* go) {
         auto* producer = go->AddComponent<CashProducerManager>();
         producer->createDelay = 0.1f;
         producer->resourceItem = MakeTemplate("coin");
         producer->stackPlace = Pile(go);
       },
       "stations: CashProducerManager on 'Broken': field 'resourceItem' names the unknown item "
       "\"coin\""},
      {"intake without its factory",
       [this](engine::GameObject* go) { go->AddComponent<FactoryInput>()->stackPlace = Pile(go); },
       "stations: FactoryInput on 'Broken': field 'factoryManager' is not set"},
      {"capacity label without its text",
       [this](engine::GameObject* go) {
         auto* label = go->AddComponent<FactoryCapacityUI>();
         label->stackPlace = Pile(go);
         label->uiCapacityObject = Make("Label", go);
         label->anim = go->AddComponent<engine::Animation>();
       },
       "stations: FactoryCapacityUI on 'Broken': field 'capacityText' is not set"},
      {"market unlock without a store key",
       [this](engine::GameObject* go) {
         auto* unlock = go->AddComponent<SellPackManager>();
         unlock->sellMarketOrderObject = Make("Market", go);
         unlock->destructableBuildingObject = Make("Ruin", go);
         unlock->missionOrderManager = Make("Mission", go)->AddComponent<OrderManager>();
       },
       "stations: SellPackManager on 'Broken': field 'saveKey' is not set"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    engine::GameObject* go = MakeInactive("Broken");
    c.build(go);
    go->SetActive(true);
    Steps(30);
    EXPECT_EQ(log().Count(c.line), 1);
    int stationLines = 0;
    for (const std::string& text : log().Texts())
      if (text.rfind("stations:", 0) == 0) ++stationLines;
    EXPECT_EQ(stationLines, 1);
    world().Destroy(go);
    Step();
  }
}

TEST_F(StationConfigTest, ABrokenProducerMakesNothing) {
  engine::GameObject* go = MakeInactive("Broken");
  auto* producer = go->AddComponent<CashProducerManager>();
  producer->createDelay = 0.1f;
  producer->resourceItem = MakeTemplate("coin");
  producer->stackPlace = Pile(go);
  go->SetActive(true);
  Steps(30);
  EXPECT_FALSE(producer->stackPlace->HasAnyItem());
  EXPECT_FALSE(producer->createCashTask);
}

}  // namespace
