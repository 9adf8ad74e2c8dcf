// Bad station content that the loader cannot see (an unknown item kind, an empty store key):
// one error line naming the object and the field, nothing done with it, the world runs on. An
// empty designer reference is reported by the loader itself (the required-fields test).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/animation.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/items/resource_item_name_enum.h"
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

// Runs each test on a fresh in-memory store, so no saved key carries over from one test to the
// next.
class StationConfigTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  }
  void TearDown() override {
    // The world goes first: components destroyed along with it may still reach for the current
    // store, which the next line takes away.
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
  std::string line;
};

TEST_F(StationConfigTest, OneLineNamesTheObjectAndTheField) {
  const BadCase cases[] = {
      {"producer of an unknown item",
       [this](engine::GameObject* go) {
         auto* producer = go->AddComponent<CashProducerManager>();
         producer->createDelay = 0.1f;
         // The error quotes the template's kind, so the expected line below contains "coin".
         producer->resourceItem = MakeTemplate("coin");
         producer->stackPlace = Pile(go);
       },
       "stations: CashProducerManager on 'Broken': field 'resourceItem' names the unknown item "
       "\"coin\" (kinds: " +
           ResourceItemNamesText() + ")"},
      {"market unlock without a store key",
       [this](engine::GameObject* go) {
         // saveKey is left alone while the three references are filled, so a complaint about one
         // of them would show up as an extra line.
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
    // A check repeated in every frame would log again during these steps and push the count above
    // 1.
    Steps(30);
    EXPECT_EQ(log().Count(c.line), 1);
    // Lines are also counted by prefix, because a second station line with other wording would
    // escape the exact count above.
    int stationLines = 0;
    for (const std::string& text : log().Texts())
      if (text.rfind("stations:", 0) == 0) ++stationLines;
    EXPECT_EQ(stationLines, 1);
    // The next case reuses the name 'Broken', so this object is removed and a frame is run before
    // that one is built.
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
  // No task may be left either: an empty pile alone could just mean that the first item was still
  // on its way.
  EXPECT_FALSE(producer->createCashTask);
}

}  // namespace
