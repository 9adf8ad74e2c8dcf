/*
 * Checks that a slot can be pinned to a grid cell, that it can stand in for its object's
 * placement, and that an item can remember it as a target. Data flows one way:
 * SetStackAndCellIndex asks the grid for a cell once and writes the result into the slot's
 * transform. After that the slot follows its parent object, not the grid's fields. Links to slots
 * read as empty once the slot is destroyed.
 */
#include "game/lib/stacking/stack_transform.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/lib/stacking/stack_layout_grid3d.h"
#include "game/lib/stacking/stackable.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

namespace {

using Korvale::Stacking::Stackable;
using Korvale::Stacking::StackLayout_Grid3D;
using Korvale::Stacking::StackTransform;
using testkit::Near;
using testkit::SameRotation;

// The grid gets a position, a two-axis rotation, a scale of 2 and its own `rotation`, so mixing up
// local and world values gives a visibly wrong result.
class SlotTest : public testkit::WorldTest {
 protected:
  void SetUp() override {
    grid = Make("grid")->AddComponent<StackLayout_Grid3D>();
    grid->rows = 2;
    grid->cols = 3;
    grid->cellsSpace = {0.1f, 0, 0.1f};
    grid->cellsScale = {0.5f, 0.5f, 0.5f};
    grid->rotation = engine::math::Euler(0, 30, 0);
    engine::Transform& t = grid->transform();
    t.SetPosition({4, 1, -2});
    t.SetRotation(engine::math::Euler(10, 60, 0));
    t.SetLocalScale({2, 2, 2});
  }
  StackLayout_Grid3D* grid = nullptr;
};

TEST_F(SlotTest, SetStackAndCellIndexPlacesTheSlotAtOnce) {
  // The slot is a child of the grid's object. The later checks depend on this, since it is the
  // parent link that carries the slot along.
  auto* slot = Make("slot", &grid->gameObject())->AddComponent<StackTransform>();
  // With 6 cells per layer, index 7 is layer 1, row 0, column 1, so the height is exercised as
  // well.
  slot->SetStackAndCellIndex(*grid, 7);

  EXPECT_EQ(slot->_stackCellIndex, 7);
  EXPECT_EQ(slot->_stackGrid.Get(), grid);
  const auto cell = grid->IndexToWorldPosition(7);
  EXPECT_TRUE(Near(slot->transform().position(), cell.position));
  EXPECT_TRUE(SameRotation(slot->transform().rotation(), cell.rotation));
  // The local scale is cellsScale, although the parent is scaled by 2.
  EXPECT_TRUE(Near(slot->transform().localScale(), {0.5f, 0.5f, 0.5f}));

  // Grid edits do not move a placed slot; moving the grid's object carries it along.
  const engine::Vector3 local = slot->transform().localPosition();
  // A recalculation with these wider gaps would shift the slot, so an unchanged local position
  // proves that the cell was not read again.
  grid->cellsSpace = {1, 1, 1};
  EXPECT_TRUE(Near(slot->transform().localPosition(), local));
  grid->transform().SetPosition({0, 0, 0});
  EXPECT_TRUE(Near(slot->transform().localPosition(), local));
}

TEST_F(SlotTest, StandsForItsObjectsPlacement) {
  auto* point = Make("point")->AddComponent<StackTransform>();
  // The slot converts to a Transform reference, and the address check below shows that it is the
  // object's own transform and not a copy.
  engine::Transform& placement = *point;
  EXPECT_EQ(&placement, &point->transform());
  EXPECT_FALSE(point->_stackGrid);  // a fixed point belongs to no grid
}

TEST_F(SlotTest, StackableTargetReadsBackAndClears) {
  auto* item = Make("item")->AddComponent<Stackable>();
  EXPECT_FALSE(item->TargetStackTransform());
  auto* slot = Make("slot")->AddComponent<StackTransform>();
  item->SetTargetStackTransform(slot);
  EXPECT_EQ(item->TargetStackTransform().Get(), slot);
  item->SetTargetStackTransform(nullptr);
  EXPECT_FALSE(item->TargetStackTransform());

  // The target is set again because the lines above cleared it. This time it must become empty
  // through the slot's destruction, without a call on the item.
  item->SetTargetStackTransform(slot);
  world().DestroyImmediate(&slot->gameObject());
  EXPECT_FALSE(item->TargetStackTransform());  // a destroyed slot reads as none
}

}  // namespace
