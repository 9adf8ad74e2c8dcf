/*
 * Checks the box of anchor points that ResourceStack_Placement lays out from a start node, and the
 * search for held items among them. The size gives the number of points, the start node gives
 * origin and directions, and the points become children of the placement's own object. Point
 * numbers run from 1, while the list behind them is indexed from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/items/resource_item.h"
#include "game/stacking/resource_stack_placement.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

namespace {

class PlacementTest : public testkit::WorldTest {
 protected:
  ResourceStack_Placement* MakePlacement(engine::Vector3 size, bool midX,
                                         engine::Vector3 offset = {0, 0, 0}) {
    // The fields are filled in while the object is inactive; the points exist once it has been
    // switched on, so later changes to the helper's setup belong before that.
    engine::GameObject* go = MakeInactive("Shelf");
    start = Make("Start");
    start->transform().SetPosition({1, 0, 2});
    start->transform().SetRotation(engine::math::Euler(0, 90, 0));  // right = -z, forward = +x
    // A scale of 3 would show in the results if it leaked into the spacing: point 2 would land at
    // x = 4 instead of 2.
    start->transform().SetLocalScale({3, 3, 3});
    auto* p = go->AddComponent<ResourceStack_Placement>();
    p->startTransform = &start->transform();
    p->sizeVector = size;
    // Steps are 0.5 to the right, 0.25 up and 1 forward.
    p->space = {0.5f, 0.25f, 1};
    p->centerOffset = offset;
    p->isAxisMidX = midX;
    go->SetActive(true);
    return p;
  }
  ResourceItem* Item(const std::string& kind) {
    auto* item = Make(kind)->AddComponent<ResourceItem>();
    item->resourceName = kind;
    return item;
  }
  engine::GameObject* start = nullptr;
};

TEST_F(PlacementTest, PointsAreNumberedForwardFirstAlongTheStartNodesUnscaledAxes) {
  ResourceStack_Placement* p = MakePlacement({2, 1, 3}, false, {0, 0.5f, 0});
  EXPECT_EQ(p->MaxSpace(), 6);
  ASSERT_EQ(p->pointInfoList.size(), 6u);
  // num: expected world position (start at (1,0,2); right = -z, up = +y, forward = +x).
  const std::vector<engine::Vector3> expected{{1, 0.5f, 2},    {2, 0.5f, 2},    {3, 0.5f, 2},
                                              {1, 0.5f, 1.5f}, {2, 0.5f, 1.5f}, {3, 0.5f, 1.5f}};
  for (int num = 1; num <= 6; ++num) {
    SCOPED_TRACE(num);
    StackPointClass* point = p->GetPointInfo(num);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point, &p->pointInfoList[static_cast<size_t>(num - 1)]) << "creation order";
    EXPECT_TRUE(
        testkit::Near(point->transform->position(), expected[static_cast<size_t>(num - 1)]));
    EXPECT_EQ(point->transform->parent(), &p->transform());
    EXPECT_FALSE(point->resourceItem);
  }
  // The start node stays put here; point 1 rises from 0.5 to 5.5 because its parent is the
  // placement.
  p->transform().SetPosition({0, 5, 0});
  EXPECT_TRUE(testkit::Near(p->GetPointInfo(1)->transform->position(), {1, 5.5f, 2}))
      << "points follow the placement's object";
}

TEST_F(PlacementTest, MidXCentresTheBoxSideways) {
  ResourceStack_Placement* p = MakePlacement({3, 1, 1}, true);
  ASSERT_EQ(p->pointInfoList.size(), 3u);
  // Three points 0.5 apart are centred on the start, at -0.5, 0 and +0.5 to the right. Right is
  // -z, so z runs 2.5, 2, 1.5.
  EXPECT_TRUE(testkit::Near(p->GetPointInfo(1)->transform->position(), {1, 0, 2.5f}));
  EXPECT_TRUE(testkit::Near(p->GetPointInfo(2)->transform->position(), {1, 0, 2}));
  EXPECT_TRUE(testkit::Near(p->GetPointInfo(3)->transform->position(), {1, 0, 1.5f}));
}

TEST_F(PlacementTest, NumbersOutsideTheBoxAreReportedAndGiveNone) {
  ResourceStack_Placement* p = MakePlacement({2, 2, 2}, false);
  // 2 x 2 x 2 gives points 1 to 8, so 0 and 9 lie just outside either end.
  for (int bad : {0, 9, -3}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(p->GetPointInfo(bad), nullptr);
    EXPECT_TRUE(log().Contains("stacking: ResourceStack_Placement on 'Shelf' has no anchor point " +
                               std::to_string(bad) + " (points 1 to 8)"));
  }
}

TEST_F(PlacementTest, ItemsAreFoundByKindInListOrder) {
  ResourceStack_Placement* p = MakePlacement({1, 1, 4}, false);
  ResourceItem* brick = Item("brick");
  ResourceItem* log = Item("log");
  for (const char* kind : {"brick", "stone", "log", "woodPlank", "cash"})
    EXPECT_FALSE(p->IsResourceTypeAvailable(Item(kind))) << "a fresh box holds nothing";
  // Point 3 is filled before point 2, so finding 2 first shows that list order decides, not the
  // order of filling.
  p->GetPointInfo(3)->resourceItem = brick;
  p->GetPointInfo(2)->resourceItem = Item("brick");
  p->GetPointInfo(4)->resourceItem = log;
  // The item asked for is a fresh one that no point holds; the match is by resourceName, not by
  // object.
  EXPECT_EQ(p->FindPointInfo_byItemName(Item("brick"))->num, 2);
  EXPECT_EQ(p->FindPointInfo_byItemName(log)->num, 4);
  EXPECT_FALSE(p->IsResourceTypeAvailable(Item("Brick"))) << "kinds are case-sensitive";
  world().DestroyImmediate(&p->GetPointInfo(2)->resourceItem->gameObject());
  EXPECT_EQ(p->FindPointInfo_byItemName(brick)->num, 3) << "a destroyed item is no longer held";
}

TEST_F(PlacementTest, BadSizesAreReportedAndTruncated) {
  ResourceStack_Placement* p = MakePlacement({2.5f, -1, 2}, false);
  // 2.5 is cut to 2 and -1 becomes 0, so the product 2 x 0 x 2 leaves no points at all.
  EXPECT_EQ(p->MaxSpace(), 0);
  EXPECT_TRUE(p->pointInfoList.empty());
  EXPECT_TRUE(
      log().Contains("stacking: ResourceStack_Placement on 'Shelf': sizeVector (2.50, -1.00, 2.00) "
                     "is not whole and "
                     "non-negative; using 2 x 0 x 2"));
}

}  // namespace
