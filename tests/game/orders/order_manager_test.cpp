// OrderManager: sequencing over the designers' list, the two stored values, restarts and
// damaged or missing content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/orders/order_fixture.h"

namespace orders_test {
namespace {

using K = ResourceItemNameEnum;

// Checks how an OrderManager moves through its list of orders and what it leaves in the store
// under "_level" and "_orderString". A manager loads as soon as MakeManager wakes it, so a test
// seeds the store first; a second manager under the same key plays the part of a restart. Deliver
// and Finish report progress, and the stored text is compared with Snapshot, which builds the
// expected JSON through SimpleOrder::ToJson. The later tests run tables of damaged input and check
// the repaired level, the counts and the error lines.
std::string Snapshot(std::initializer_list<PartRow> rows, bool levelUp = false) {
  SimpleOrder order;
  for (const PartRow& row : rows)
    order.parts.push_back({row.kind, row.total, row.missing});
  order.isLevelUp = levelUp;
  return order.ToJson();
}

// The three orders start with different kinds, so a look at the first part tells which one is
// being served. The raw pointers stay valid when a test makes further orders, because the
// fixture's vector holds them through unique_ptr.
class OrderManagerTest : public OrderWorldTest {
 protected:
  OrderManagerTest() {
    first = MakeOrder({{K::log, 8, 8}}, "first");
    second = MakeOrder({{K::woodPlank, 12, 12}, {K::stone, 6, 6}}, "second");
    third = MakeOrder({{K::brick, 20, 20}}, "third");
  }
  OrderInfo* first;
  OrderInfo* second;
  OrderInfo* third;
};

TEST_F(OrderManagerTest, ThreeOrdersServeTheFirstTwoThenEnd) {
  OrderManager* manager = MakeManager({first, second, third}, "workshop");
  EXPECT_EQ(manager->OrderLevel(), 1);
  EXPECT_EQ(Stored("workshop_orderString"), Snapshot({{K::log, 8, 8}}));
  ASSERT_NE(manager->CurrentOrderInfo(), nullptr);
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].resourceItem.Get(), Template(K::log));
  EXPECT_FALSE(manager->isAllOrderFinished());

  Finish(*manager);
  EXPECT_EQ(StoredLevel("workshop"), 2);
  // Finish first reports the step, which stores the zeros, and then the completion, which
  // overwrites them with the full counts of the next order.
  EXPECT_EQ(Stored("workshop_orderString"), Snapshot({{K::woodPlank, 12, 12}, {K::stone, 6, 6}}));
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList.size(), 2u);
  EXPECT_FALSE(manager->isAllOrderFinished());

  Finish(*manager);
  EXPECT_EQ(StoredLevel("workshop"), 3);
  // The end comes when the level equals the number of entries, here 3 of 3, so two of the three
  // orders are served.
  EXPECT_TRUE(manager->isAllOrderFinished());
  // The finished second order stays current and stored; the third is never started.
  EXPECT_EQ(Stored("workshop_orderString"), Snapshot({{K::woodPlank, 12, 0}, {K::stone, 6, 0}}));
  EXPECT_TRUE(manager->CurrentOrderInfo()->isOrderFinished());
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].resourceType, K::woodPlank);
  EXPECT_TRUE(log().Contains("orderLevel increse 3 orderList 3 "));
}

// With a single entry the order is served although it is also the last one, and the end comes at
// level 2, one past the list.
TEST_F(OrderManagerTest, ASingleOrderIsServedOnce) {
  OrderManager* manager = MakeManager({first}, "kiln");
  Finish(*manager);
  EXPECT_EQ(StoredLevel("kiln"), 2);
  EXPECT_TRUE(manager->isAllOrderFinished());
  EXPECT_EQ(Stored("kiln_orderString"), Snapshot({{K::log, 8, 0}}));
}

// The level still counts completions, reaching 2, 3 and 4 after the three rounds, but it does not
// choose the order here: the first one comes back and the second is not served.
TEST_F(OrderManagerTest, RepeatableListServesItsFirstOrderAfterEveryCompletion) {
  OrderManager* manager = MakeManager({first, second}, "mission", /*repeatable=*/true);
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(manager->CurrentOrderInfo()->orderList.size(), 1u) << round;
    EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].currentResourceCount, 8) << round;
    Deliver(*manager, 0, 3);
    EXPECT_EQ(Stored("mission_orderString"), Snapshot({{K::log, 8, 5}})) << round;
    Finish(*manager);
    EXPECT_EQ(StoredLevel("mission"), round + 1);
    EXPECT_FALSE(manager->isAllOrderFinished());
    EXPECT_EQ(Stored("mission_orderString"), Snapshot({{K::log, 8, 8}})) << round;
  }
}

TEST_F(OrderManagerTest, CompletionListenersSeeTheFinishedOrderAndTheOldLevel) {
  OrderManager* manager = MakeManager({first, second, third}, "house");
  std::vector<std::pair<float, int32_t>> seen;
  // The listener reads the manager during the event. Progress 1.0 together with level 1 means that
  // the event fires before the level is raised and the next order is loaded.
  manager->OnOrderCompletedEvent.Add([&] {
    seen.emplace_back(manager->CurrentOrderInfo()->ProgressPercentage(), manager->OrderLevel());
  });
  int redraws = 0;
  std::string storedAtRedraw;
  // The stored text is captured inside the callback, because once Deliver returns the store
  // already holds 7 and the sequence of the two actions could no longer be seen.
  manager->OnResourceRecieveEvent.Add([&] {
    ++redraws;
    storedAtRedraw = Stored("house_orderString");
  });
  Deliver(*manager, 0, 1);
  EXPECT_EQ(redraws, 1);
  // Listeners run before the step is stored.
  EXPECT_EQ(storedAtRedraw, Snapshot({{K::log, 8, 8}}));
  EXPECT_EQ(Stored("house_orderString"), Snapshot({{K::log, 8, 7}}));
  Finish(*manager);
  EXPECT_EQ(seen, (std::vector<std::pair<float, int32_t>>{{1.0f, 1}}));
}

TEST_F(OrderManagerTest, RestartResumesTheStoredCountsNotTheAsset) {
  OrderManager* manager = MakeManager({second, third}, "shop");
  Deliver(*manager, 0, 5);
  Deliver(*manager, 1, 6);
  manager->gameObject().transform().parent()->gameObject().SetActive(false);
  // The manager goes and the store stays, which is what a restart amounts to here: the next
  // manager has the stored text and the assets to go by.
  world().DestroyImmediate(&manager->gameObject());

  OrderManager* restarted = MakeManager({second, third}, "shop");
  ASSERT_NE(restarted->CurrentOrderInfo(), nullptr);
  // The snapshot gives 12 - 5 = 7 and 6 - 6 = 0, where the asset would give 12 and 6. The item
  // reference must be looked up in the catalogue again, since a snapshot row holds just kind,
  // total and missing count.
  EXPECT_EQ(restarted->CurrentOrderInfo()->orderList[0].currentResourceCount, 7);
  EXPECT_EQ(restarted->CurrentOrderInfo()->orderList[1].currentResourceCount, 0);
  EXPECT_EQ(restarted->CurrentOrderInfo()->orderList[1].resourceItem.Get(), Template(K::stone));
  // The asset itself was never touched.
  EXPECT_EQ(second->orderList[0].currentResourceCount, 12);
}

TEST_F(OrderManagerTest, SitesWithTheSameKeyShareProgress) {
  OrderManager* a = MakeManager({first}, "twin", false, "SiteA");
  Deliver(*a, 0, 2);
  // This manager wakes after the delivery, so it loads 8 - 2 = 6 from the shared key instead of
  // the asset's 8.
  OrderManager* b = MakeManager({first}, "twin", false, "SiteB");
  EXPECT_EQ(b->CurrentOrderInfo()->orderList[0].currentResourceCount, 6);
}

// Without a snapshot the level alone picks the entry: level 2 is index 1, the second order, which
// starts with its asset's full counts and is stored at once.
TEST_F(OrderManagerTest, RestartAtAStoredLevelWithoutSnapshotStartsThatOrder) {
  engine::Store::SetInt("hall_level", 2);
  OrderManager* manager = MakeManager({first, second, third}, "hall");
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].resourceType, K::woodPlank);
  EXPECT_EQ(Stored("hall_orderString"), Snapshot({{K::woodPlank, 12, 12}, {K::stone, 6, 6}}));
}

TEST_F(OrderManagerTest, AnAssetWithNothingMissingIsFinishedFromTheStart) {
  OrderInfo* done = MakeOrder({{K::brick, 5, 0}, {K::log, 3, 0}});
  OrderManager* manager = MakeManager({done}, "ready");
  EXPECT_TRUE(manager->CurrentOrderInfo()->isOrderFinished());
  EXPECT_FLOAT_EQ(manager->CurrentOrderInfo()->ProgressPercentage(), 1.0f);
}

TEST_F(OrderManagerTest, AddNewOrderRestartsAFinishedSiteAtLevelOne) {
  OrderManager* manager = MakeManager({first}, "market");
  Finish(*manager);
  ASSERT_TRUE(manager->isAllOrderFinished());
  // The log is cleared so that it holds just the lines of AddNewOrder and can be compared as a
  // whole; the refresh has to run between the two marker lines.
  log().Clear();

  manager->AddNewOrder(third);
  EXPECT_EQ(StoredLevel("market"), 1);
  EXPECT_EQ(manager->orderInfoList.size(), 1u);
  EXPECT_EQ(Stored("market_orderString"), Snapshot({{K::brick, 20, 20}}));
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].resourceType, K::brick);
  EXPECT_EQ(log().Texts(),
            (std::vector<std::string>{
                " 111 add new order",
                " RefreshOrder :: OrderManager saveKEy: market parentName: Site isNextOrder False "
                "orderLevel 1 orderInfoList.Count 1",
                " 222 add new order True  "}));
}

TEST_F(OrderManagerTest, RefreshLogsNameKeyParentAndLevel) {
  MakeManager({first, second}, "workshop", false, "Workshop");
  EXPECT_TRUE(log().Contains(engine::LogLevel::Info,
                             " RefreshOrder :: OrderManager saveKEy: workshop parentName: Workshop "
                             "isNextOrder False orderLevel 1 orderInfoList.Count 2"));
}

// Changing the key neither saves nor loads. The new key gets its first value with the next step, 8
// - 1 = 7, and the old one keeps the 8 written at waking.
TEST_F(OrderManagerTest, ChangeSaveKeyOnlyRedirectsLaterWrites) {
  OrderManager* manager = MakeManager({first}, "old");
  manager->ChangeSaveKey("new");
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].currentResourceCount, 8);
  EXPECT_FALSE(engine::Store::HasKey("new_orderString"));
  Deliver(*manager, 0, 1);
  EXPECT_EQ(Stored("new_orderString"), Snapshot({{K::log, 8, 7}}));
  EXPECT_EQ(Stored("old_orderString"), Snapshot({{K::log, 8, 8}}));
}

TEST_F(OrderManagerTest, UnusableSnapshotIsLoggedAndTheOrderStartsFresh) {
  // The rows are text that does not parse, JSON without currentResourceCount, a part of the wrong
  // kind, and more parts than the order has. The last two are well formed and fail only when
  // compared with the order.
  const std::string cases[] = {
      "{\"parts\":[{\"resourceType\":2",  // cut short
      R"({"parts":[{"resourceType":2,"resourceCount_default":8}],"isLevelUp":false})",
      Snapshot({{K::brick, 8, 3}}),                // another kind than the site asks for
      Snapshot({{K::log, 8, 3}, {K::log, 2, 2}}),  // more parts
  };
  for (const std::string& text : cases) {
    engine::Store::SetString("site_orderString", text);
    // These two entries are bystanders: a refused snapshot may cost its own key and nothing else
    // in the store.
    engine::Store::SetInt("PlayerMoney", 77);
    engine::Store::SetString("other_orderString", "keep me");
    log().Clear();
    OrderManager* manager = MakeManager({first}, "site");
    ASSERT_NE(manager->CurrentOrderInfo(), nullptr) << text;
    EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].currentResourceCount, 8) << text;
    EXPECT_EQ(Stored("site_orderString"), Snapshot({{K::log, 8, 8}})) << text;
    EXPECT_EQ(StoredLevel("site"), 1);
    EXPECT_EQ(engine::Store::GetInt("PlayerMoney"), 77);
    EXPECT_EQ(Stored("other_orderString"), "keep me");
    // The error line must carry the object's path and the full rejected text, which keeps the lost
    // counts readable in the log.
    bool quoted = false;
    for (const engine::LogLine& line : log().Lines())
      quoted |= line.level == engine::LogLevel::Error &&
                line.text.find("Site/OrderManager") != std::string::npos &&
                line.text.find(text) != std::string::npos;
    EXPECT_TRUE(quoted) << text;
  }
}

TEST_F(OrderManagerTest, SnapshotOfTheLastServedOrderFitsAfterTheSequenceEnded) {
  OrderManager* manager = MakeManager({first, second, third}, "done");
  Finish(*manager);
  Finish(*manager);
  world().DestroyImmediate(&manager->gameObject());
  log().Clear();
  // At level 3 the stored order is the second, not list entry 3. The snapshot has to be checked
  // against the last served order; held against the third, planks would be refused for not being
  // bricks and the error check below would fail.
  OrderManager* restarted = MakeManager({first, second, third}, "done");
  EXPECT_TRUE(restarted->isAllOrderFinished());
  EXPECT_TRUE(restarted->CurrentOrderInfo()->isOrderFinished());
  EXPECT_EQ(restarted->CurrentOrderInfo()->orderList[0].resourceType, K::woodPlank);
  for (const engine::LogLine& line : log().Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(OrderManagerTest, MissingContentIsOneErrorLineAndNoOrder) {
  struct Case {
    std::vector<OrderInfo*> list;
    int32_t storedLevel;
    const char* expected;
  };
  OrderInfo* empty = MakeOrder({}, "emptyOrder");
  const Case cases[] = {
      {{},
       1,
       "orders: Site/OrderManager: OrderManager has no order to serve: orderInfoList is empty"},
      {{nullptr}, 1, "orders: Site/OrderManager: orderInfoList entry 0 is empty"},
  };
  for (const Case& c : cases) {
    engine::Store::DeleteAll();
    engine::Store::SetInt("bad_level", c.storedLevel);
    log().Clear();
    OrderManager* manager = MakeManager(c.list, "bad");
    EXPECT_EQ(manager->CurrentOrderInfo(), nullptr) << c.expected;
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, c.expected)) << c.expected;
    // With no order to serve the manager writes nothing: no snapshot appears, and the stored level
    // keeps its value.
    EXPECT_FALSE(engine::Store::HasKey("bad_orderString"));
    EXPECT_EQ(engine::Store::GetInt("bad_level"), c.storedLevel);
  }

  // An order without parts differs from the two cases above: it is logged as an error but still
  // becomes the current order, and with nothing missing it counts as finished.
  log().Clear();
  OrderManager* manager = MakeManager({empty}, "noParts");
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "orders: Site/OrderManager: order 'emptyOrder' (orderInfoList entry "
                             "0) has no parts"));
  EXPECT_TRUE(manager->CurrentOrderInfo()->isOrderFinished());
}

// A save whose level fits no order and that has no snapshot to go by (older or damaged) never
// leaves the site without an order: below 1 it starts at the first order; past the served
// orders the level is set to the sequence's end and the last order is kept as delivered, so the
// next visit completes the site.
TEST_F(OrderManagerTest, AStoredLevelThatFitsNoOrderIsRepairedWithAnErrorLine) {
  struct Case {
    int32_t storedLevel;
    int32_t levelAfter;
    bool finished;
    const char* expected;
  };
  // The first two rows share one input because level 4 produces two lines: it is set to 2, the end
  // of a one-order sequence, and 2 is then found to lie past the last order with no snapshot. The
  // lowest int is written as -2147483647 - 1, since 2147483648 does not fit an int before the
  // minus is applied.
  const Case cases[] = {
      {4, 2, true,
       "orders: Site/OrderManager: stored level 2 is past the site's 1 orders and "
       "bad_orderString is missing; its last order counts as delivered"},
      {4, 2, true,
       "orders: Site/OrderManager: stored level 4 is outside 1..2; set to 2 (no stored order of "
       "the site's to go by)"},
      {0, 1, false,
       "orders: Site/OrderManager: stored level 0 is outside 1..2; set to 1 (no stored order of "
       "the site's to go by)"},
      {-2147483647 - 1, 1, false,
       "orders: Site/OrderManager: stored level -2147483648 is outside 1..2; set to 1 (no stored "
       "order of the site's to go by)"},
  };
  for (const Case& c : cases) {
    engine::Store::DeleteAll();
    engine::Store::SetInt("bad_level", c.storedLevel);
    log().Clear();
    OrderManager* manager = MakeManager({first}, "bad");
    ASSERT_NE(manager->CurrentOrderInfo(), nullptr) << c.expected;
    EXPECT_EQ(manager->CurrentOrderInfo()->isOrderFinished(), c.finished) << c.expected;
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, c.expected)) << c.expected;
    EXPECT_EQ(engine::Store::GetInt("bad_level"), c.levelAfter);
    EXPECT_TRUE(engine::Store::HasKey("bad_orderString"));
  }
}

// A bad stored level is repaired before the snapshot is checked against it, so an intact
// snapshot is kept: the level is set to the order the snapshot belongs to (the sequence's end
// for the last served order, finished), and nothing delivered is lost or given away.
TEST_F(OrderManagerTest, ABadLevelIsRepairedFromAnIntactSnapshotBeforeItIsChecked) {
  struct Case {
    int32_t storedLevel;
    std::string snapshot;
    int32_t levelAfter;
    int32_t missingAfter;  // of the first part
    bool finished;
    bool ended;
  };
  // The snapshot decides the level. Level 99 with 5 planks missing becomes 2, and the same order
  // with nothing missing becomes 3, the end. A delivered log order gives 1: that order is
  // finished, but the sequence has not ended, since order 2 still follows.
  const Case cases[] = {
      {0, Snapshot({{K::log, 8, 3}}), 1, 3, false, false},
      {-1, Snapshot({{K::log, 8, 3}}), 1, 3, false, false},
      {-2147483647 - 1, Snapshot({{K::log, 8, 3}}), 1, 3, false, false},
      {99, Snapshot({{K::woodPlank, 12, 5}, {K::stone, 6, 2}}), 2, 5, false, false},
      {2147483647, Snapshot({{K::log, 8, 1}}), 1, 1, false, false},
      {99, Snapshot({{K::woodPlank, 12, 0}, {K::stone, 6, 0}}), 3, 0, true, true},
      {99, Snapshot({{K::log, 8, 0}}), 1, 0, true, false},  // the next pass completes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedLevel) + " " + c.snapshot);
    engine::Store::DeleteAll();
    engine::Store::SetInt("site_level", c.storedLevel);
    engine::Store::SetString("site_orderString", c.snapshot);
    log().Clear();
    OrderManager* manager = MakeManager({first, second, third}, "site");
    ASSERT_NE(manager->CurrentOrderInfo(), nullptr);
    EXPECT_EQ(StoredLevel("site"), c.levelAfter);
    EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].currentResourceCount, c.missingAfter);
    EXPECT_EQ(manager->CurrentOrderInfo()->isOrderFinished(), c.finished);
    EXPECT_EQ(manager->isAllOrderFinished(), c.ended);
    EXPECT_EQ(Stored("site_orderString"), c.snapshot) << "the snapshot is kept as it was";
    // Exactly one error line means that the repair was logged and the snapshot was not refused as
    // well, as it could be if it were checked against the bad level.
    int errors = 0;
    for (const engine::LogLine& line : log().Lines())
      errors += line.level == engine::LogLevel::Error ? 1 : 0;
    EXPECT_EQ(errors, 1) << ::testing::PrintToString(log().Texts());
    // Level 3 has no served order of its own, so the line names order 2 there; for levels 1 and 2
    // the order number is the level itself.
    EXPECT_EQ(log().Count("orders: Site/OrderManager: stored level " +
                          std::to_string(c.storedLevel) + " is outside 1..3; set to " +
                          std::to_string(c.levelAfter) + " (its stored order is order " +
                          std::to_string(c.levelAfter == 3 ? 2 : c.levelAfter) + "'s)"),
              1);
    world().DestroyImmediate(&manager->gameObject());
  }
}

// Counts outside 0..1000000 in a stored snapshot are damage: the snapshot is refused with its
// line and the order starts afresh from its asset; in range, they are taken as stored.
TEST_F(OrderManagerTest, AStoredCountOutOfRangeIsRefusedWithItsLine) {
  struct Case {
    int32_t total, missing;
    bool refused;
    const char* reason;
  };
  // Both limits are inclusive, so 0 and 1000000 pass and -1 is refused. The row with a total of 0
  // is taken although the asset asks for 8, so a stored total need not match the asset's.
  const Case cases[] = {
      {8, 2147483647, true, "part 1: currentResourceCount 2147483647 is outside 0..1000000"},
      {2147483647, 3, true, "part 1: resourceCount_default 2147483647 is outside 0..1000000"},
      {8, -2147483647 - 1, true, "part 1: currentResourceCount -2147483648 is outside 0..1000000"},
      {8, -1, true, "part 1: currentResourceCount -1 is outside 0..1000000"},
      {8, 1000000, false, ""},  // more missing than asked: kept, the progress stays at 0
      {0, 0, false, ""},
  };
  for (const Case& c : cases) {
    const std::string text = Snapshot({{K::log, c.total, c.missing}});
    SCOPED_TRACE(text);
    engine::Store::DeleteAll();
    engine::Store::SetString("site_orderString", text);
    log().Clear();
    OrderManager* manager = MakeManager({first}, "site");
    ASSERT_NE(manager->CurrentOrderInfo(), nullptr);
    const OrderInfoPart& part = manager->CurrentOrderInfo()->orderList[0];
    EXPECT_EQ(part.currentResourceCount, c.refused ? 8 : c.missing);
    // These bounds matter for the two accepted rows: with 1000000 missing of 8 a plain ratio would
    // fall far below 0, and 0 divided by 0 in floating point gives NaN, which would fail both
    // comparisons.
    EXPECT_GE(manager->CurrentOrderInfo()->ProgressPercentage(), 0.0f);
    EXPECT_LE(manager->CurrentOrderInfo()->ProgressPercentage(), 1.0f);
    const std::string line = std::string(
                                 "orders: Site/OrderManager: stored order "
                                 "site_orderString is unusable (") +
                             c.reason + "): " + text;
    EXPECT_EQ(log().Count(line), c.refused ? 1 : 0) << ::testing::PrintToString(log().Texts());
    world().DestroyImmediate(&manager->gameObject());
  }
}

// The sequence's level never wraps: completing at the last level keeps it there.
TEST_F(OrderManagerTest, ARepeatableSiteAtTheLastLevelStaysThere) {
  // Starting at the highest level, Finish leaves the number as it is, yet the order is served
  // afresh with 8 missing: the repeat does not depend on the level going up.
  engine::Store::SetInt("rep_level", OrderManager::kLastOrderLevel);
  OrderManager* manager = MakeManager({first}, "rep", /*repeatable=*/true);
  Finish(*manager);
  EXPECT_EQ(StoredLevel("rep"), OrderManager::kLastOrderLevel);
  EXPECT_EQ(manager->CurrentOrderInfo()->orderList[0].currentResourceCount, 8);
}

}  // namespace
}  // namespace orders_test
