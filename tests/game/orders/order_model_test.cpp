// The order model: snapshot text, progress, finished state, template attachment and the
// designers' part format.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/type_info.h"
#include "game/items/resource_item_name_enum.h"
#include "game/orders/order_info.h"
#include "game/orders/simple_order.h"
#include "tests/game/orders/order_fixture.h"
#include "tests/support/no_refs.h"

namespace orders_test {
namespace {

using K = ResourceItemNameEnum;

// Serves as both the expected output of ToJson and the input of FromJson, so the two directions
// are held to the same text. Kind 0 is brick and kind 2 is log. The comparison is byte for byte,
// so a blank or a moved member would fail it.
constexpr const char* kBricksAndLogs =
    R"({"parts":[{"resourceType":0,"resourceCount_default":20,"currentResourceCount":7},)"
    R"({"resourceType":2,"resourceCount_default":6,"currentResourceCount":0}],"isLevelUp":false})";

using OrderModelTest = OrderWorldTest;

TEST_F(OrderModelTest, SnapshotTextIsCompactWithMembersInFieldOrder) {
  OrderInfo* order = MakeOrder({{K::brick, 20, 7}, {K::log, 6, 0}});
  EXPECT_EQ(SimpleOrder(*order).ToJson(), kBricksAndLogs);

  order->isLevelUp = true;
  // With the parts cleared, the member must still be written as an empty array, because FromJson
  // refuses a text without parts.
  order->orderList.clear();
  EXPECT_EQ(SimpleOrder(*order).ToJson(), R"({"parts":[],"isLevelUp":true})");
}

// Here isLevelUp comes before parts, and the kind stands between the two counts. A reader that
// relied on position would mix up 3 and 30.
TEST_F(OrderModelTest, SnapshotReadsBackByMemberNameInAnyOrder) {
  std::string problem;
  const auto shuffled = SimpleOrder::FromJson(
      R"({"isLevelUp":true,"parts":[{"currentResourceCount":3,"resourceType":4,)"
      R"("resourceCount_default":30}]})",
      problem);
  ASSERT_TRUE(shuffled) << problem;
  ASSERT_EQ(shuffled->parts.size(), 1u);
  EXPECT_EQ(shuffled->parts[0].resourceType, K::cash);
  EXPECT_EQ(shuffled->parts[0].resourceCount_default, 30);
  EXPECT_EQ(shuffled->parts[0].currentResourceCount, 3);
  EXPECT_TRUE(shuffled->isLevelUp);

  // Reading and writing back must give the identical text, which shows that no member is lost or
  // altered on the way.
  const auto roundTrip = SimpleOrder::FromJson(kBricksAndLogs, problem);
  ASSERT_TRUE(roundTrip) << problem;
  EXPECT_EQ(roundTrip->ToJson(), kBricksAndLogs);
}

// One bad member anywhere refuses the whole snapshot, so a caller never gets an order with some
// parts dropped. Missing members are refused, not defaulted, and the kind must be a number here:
// "0" as a string fails. 1000001 is the first count above the upper limit.
TEST_F(OrderModelTest, DamagedSnapshotsAreRefusedWhole) {
  const char* cases[] = {
      "",
      "not json",
      "[1,2]",
      R"({"isLevelUp":false})",
      R"({"parts":{},"isLevelUp":false})",
      R"({"parts":[{"resourceType":0,"resourceCount_default":2}],"isLevelUp":false})",
      R"({"parts":[{"resourceType":"0","resourceCount_default":2,"currentResourceCount":1}],"isLevelUp":false})",
      R"({"parts":[{"resourceType":9,"resourceCount_default":2,"currentResourceCount":1}],"isLevelUp":false})",
      R"({"parts":[{"resourceType":0,"resourceCount_default":2,"currentResourceCount":1.5}],"isLevelUp":false})",
      R"({"parts":[{"resourceType":0,"resourceCount_default":2,"currentResourceCount":1}]})",
      // Counts outside 0..1000000.
      R"({"parts":[{"resourceType":0,"resourceCount_default":2,"currentResourceCount":2147483647}],"isLevelUp":false})",
      R"({"parts":[{"resourceType":0,"resourceCount_default":-2147483648,"currentResourceCount":1}],"isLevelUp":false})",
      R"({"parts":[{"resourceType":0,"resourceCount_default":2,"currentResourceCount":1000001}],"isLevelUp":false})",
  };
  for (const char* text : cases) {
    // Declared inside the loop, so a message left by an earlier case cannot satisfy the check that
    // this refusal gave a reason.
    std::string problem;
    EXPECT_FALSE(SimpleOrder::FromJson(text, problem)) << text;
    EXPECT_FALSE(problem.empty()) << text;
  }
}

// Progress is one minus missing over total, summed over the parts: 7 of 26 missing gives 1 - 7/26.
// With 25 missing of 20 the formula would give -0.25, and the result is held at 0. An order is
// finished once no part has a count above zero.
TEST_F(OrderModelTest, ProgressAndFinishedState) {
  struct Case {
    std::initializer_list<PartRow> rows;
    float progress;
    bool finished;
  };
  const Case cases[] = {
      {{{K::brick, 20, 7}, {K::log, 6, 0}}, 1.0f - 7.0f / 26.0f, false},
      {{{K::brick, 10, 10}}, 0.0f, false},
      {{{K::brick, 10, 0}, {K::cash, 30, 0}}, 1.0f, true},
      {{{K::stone, 5, 0}, {K::log, 4, 1}}, 1.0f - 1.0f / 9.0f, false},
      // A count driven below zero still counts as delivered; the progress stays at 1.
      {{{K::stone, 5, -1}, {K::log, 4, 0}}, 1.0f, true},
      // More missing than asked for in all (an asset that starts so): at 0, never below.
      {{{K::brick, 10, 25}}, 0.0f, false},
      {{{K::brick, 10, 25}, {K::log, 10, 0}}, 0.0f, false},
      {{{K::brick, 1, 2147483647}}, 0.0f, false},
  };
  for (const Case& c : cases) {
    OrderInfo* order = MakeOrder(c.rows);
    EXPECT_FLOAT_EQ(order->ProgressPercentage(), c.progress);
    EXPECT_EQ(order->isOrderFinished(), c.finished);
  }
  // The same order as the first case, checked against a worked-out number, since the table repeats
  // the formula and would share a mistake in it.
  EXPECT_NEAR(MakeOrder({{K::brick, 20, 7}, {K::log, 6, 0}})->ProgressPercentage(), 0.7308f, 1e-4f);
  // Without parts the total is zero and the formula would divide zero by zero. Such an order
  // counts as finished, with full progress.
  EXPECT_TRUE(MakeOrder({})->isOrderFinished());
  EXPECT_FLOAT_EQ(MakeOrder({})->ProgressPercentage(), 1.0f);
}

// Only the missing count is set, so the answer cannot depend on the part's total or kind.
TEST_F(OrderModelTest, PartIsDoneOnlyAtExactlyZero) {
  OrderInfoPart part;
  part.currentResourceCount = 1;
  EXPECT_FALSE(part.IsPartDone());
  part.currentResourceCount = 0;
  EXPECT_TRUE(part.IsPartDone());
}

TEST_F(OrderModelTest, WorkingCopyFromSnapshotAttachesTemplatesByKind) {
  std::string problem;
  const auto snapshot = SimpleOrder::FromJson(kBricksAndLogs, problem);
  ASSERT_TRUE(snapshot);
  // The snapshot text holds kinds and counts but no templates, so a copy built from it needs
  // SetResourceItems before its templates can be used.
  OrderInfo copy(*snapshot);
  copy.SetResourceItems(*catalogue);
  ASSERT_EQ(copy.orderList.size(), 2u);
  EXPECT_EQ(copy.orderList[0].resourceItem.Get(), Template(K::brick));
  EXPECT_EQ(copy.orderList[1].resourceItem.Get(), Template(K::log));
  EXPECT_EQ(copy.orderList[0].currentResourceCount, 7);

  // The catalogue is filled in enumeration order, so index 2 is log. After the erase another kind
  // sits at that index, and a lookup by position would attach the wrong template.
  catalogue->resourceItemsList.erase(catalogue->resourceItemsList.begin() + 2);  // no log
  copy.SetResourceItems(*catalogue);
  // The copy already had its log template from the first call. The second call must clear it, not
  // keep the old one.
  EXPECT_FALSE(copy.orderList[1].resourceItem);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "can't find item log"));
}

// Unlike the snapshot reader, this one takes a kind by name or by number and accepts a part with
// members left out, as the read of a lone resourceType shows.
TEST_F(OrderModelTest, DesignersWriteKindsAsNamesOrNumbers) {
  const engine::FieldOps* ops = engine::FieldOpsFor<OrderInfoPart>();
  testkit::NoRefs ctx;
  std::string error;
  OrderInfoPart part;
  ASSERT_TRUE(ops->read(
      nlohmann::json::parse(
          R"({"resourceType":"woodPlank","resourceCount_default":12,"currentResourceCount":11})"),
      &part, ctx, error))
      << error;
  EXPECT_EQ(part.resourceType, K::woodPlank);
  EXPECT_EQ(part.resourceCount_default, 12);
  EXPECT_EQ(part.currentResourceCount, 11);
  ASSERT_TRUE(ops->read(nlohmann::json::parse(R"({"resourceType":4})"), &part, ctx, error));
  EXPECT_EQ(part.resourceType, K::cash);

  // The name is case sensitive, so "Brick" is refused while brick is a kind. An unknown member
  // such as count is an error too, which brings a designer's misspelling to light.
  const char* bad[] = {
      R"({"resourceType":"Brick"})",      R"({"resourceType":99})", R"({"resourceType":-1})",
      R"({"resourceCount_default":1.5})", R"({"count":3})",         R"([0,1,2])"};
  for (const char* text : bad) {
    // The error string is shared by all reads in this test, so it is emptied first. Otherwise an
    // older message would pass for a new one.
    error.clear();
    EXPECT_FALSE(ops->read(nlohmann::json::parse(text), &part, ctx, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // A kind outside the enumeration is named with every kind there is.
  error.clear();
  EXPECT_FALSE(ops->read(nlohmann::json::parse(R"({"resourceType":"gravel"})"), &part, ctx, error));
  // The expected text is built from the enumeration's own count and names, so it stays right when
  // a kind is added.
  EXPECT_EQ(error, "resourceType: expected a resource kind (0 to " +
                       std::to_string(kResourceItemNameCount - 1) + " or " +
                       ResourceItemNamesText() + "), got \"gravel\"");
}

}  // namespace
}  // namespace orders_test
