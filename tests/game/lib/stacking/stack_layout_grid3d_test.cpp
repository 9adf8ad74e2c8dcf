/*
 * Checks how a grid layout turns a running cell index into a row, column and layer, and then into
 * a world position, rotation and scale. Each test builds a grid through MakeGrid, changes public
 * fields and compares the results with values worked out by hand. Nothing here refreshes the grid
 * after an edit: the next IndexToWorldPosition call has to reflect the new fields. The fixture's
 * log is the second output under test, because bad dimensions must be reported there without
 * breaking the calculation.
 */
#include "game/lib/stacking/stack_layout_grid3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;
using Korvale::Stacking::StackLayout_Grid3D;
using testkit::Near;
using testkit::SameRotation;

// The world and the log come from the base fixture, so grids made in one test do not reach
// another.
class GridTest : public testkit::WorldTest {
 protected:
  /// The layout of the worked example: 2 rows, 3 columns, gaps of 0.1 along x and z.
  StackLayout_Grid3D* MakeGrid(int rows = 2, int cols = 3, const std::string& name = "grid") {
    auto* grid = Make(name)->AddComponent<StackLayout_Grid3D>();
    grid->rows = rows;
    grid->cols = cols;
    grid->cellsSpace = {0.1f, 0, 0.1f};
    return grid;
  }
};

// Cells fill columns first, then rows, then layers. With 2 rows and 3 columns a layer holds 6
// cells, so index 13 is layer 2 with remainder 1, which is row 0, column 1. Each layer is centred
// on the object: the outer columns lie one pitch of 1 + 0.1 from the middle, the two rows half a
// pitch, 0.55.
TEST_F(GridTest, WorkedExample) {
  struct Case {
    int index, row, col, layer;
    Vector3 position;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {-1.1f, 0, -0.55f}}, {1, 0, 1, 0, {0, 0, -0.55f}},
      {2, 0, 2, 0, {1.1f, 0, -0.55f}},  {3, 1, 0, 0, {-1.1f, 0, 0.55f}},
      {5, 1, 2, 0, {1.1f, 0, 0.55f}},   {6, 0, 0, 1, {-1.1f, 1, -0.55f}},
      {13, 0, 1, 2, {0, 2, -0.55f}},
  };
  StackLayout_Grid3D* grid = MakeGrid();
  for (const Case& c : cases) {
    SCOPED_TRACE("cell " + std::to_string(c.index));
    // Starting at -1 makes an output that IndexDecompose fails to write show up, because no
    // expected value is negative.
    int row = -1, col = -1, layer = -1;
    grid->IndexDecompose(c.index, row, col, layer);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(layer, c.layer);
    const auto cell = grid->IndexToWorldPosition(c.index);
    EXPECT_TRUE(Near(cell.position, c.position));
    EXPECT_TRUE(SameRotation(cell.rotation, engine::math::kIdentity));
    EXPECT_TRUE(Near(cell.scale, {1, 1, 1}));
  }
  // Valid dimensions must produce no log output at all.
  EXPECT_TRUE(log().Lines().empty());
}

// Layers have no stagger: index 6 repeats the x and z of index 0 and differs by one vertical
// pitch, index 12 by two.
TEST_F(GridTest, FirstCellOfALayerLiesDirectlyAboveCellZero) {
  StackLayout_Grid3D* grid = MakeGrid();
  grid->cellsSpace = {0.1f, 0.25f, 0.1f};  // pitch.y = 1.25
  const Vector3 first = grid->IndexToWorldPosition(0).position;
  for (int i = 1; i < 6; ++i) {  // cell 0 has the lowest x and z of its layer
    const Vector3 p = grid->IndexToWorldPosition(i).position;
    // The small tolerance absorbs float rounding between cells that share a column or a row.
    EXPECT_LE(first.x, p.x + 1e-5f);
    EXPECT_LE(first.z, p.z + 1e-5f);
  }
  EXPECT_TRUE(Near(grid->IndexToWorldPosition(6).position, first + Vector3(0, 1.25f, 0)));
  EXPECT_TRUE(Near(grid->IndexToWorldPosition(12).position, first + Vector3(0, 2.5f, 0)));
}

// With one row and one column the centring offset is zero, so each index is its own layer and x
// and z stay at `center`. The vertical pitch is the cell height 0.5 plus the gap 0.1, which puts
// cell 4 at 0.2 + 2.4 = 2.6.
TEST_F(GridTest, SingleCellLayersStackStraightUpFromTheCenter) {
  StackLayout_Grid3D* grid = MakeGrid(1, 1);
  grid->center = {0.5f, 0.2f, -1};
  grid->cellsScale = {2, 0.5f, 2};
  grid->cellsSpace = {0, 0.1f, 0};  // pitch.y = 0.6
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_TRUE(Near(grid->IndexToWorldPosition(i).position,
                     {0.5f, 0.2f + 0.6f * static_cast<float>(i), -1}));
  }
}

TEST_F(GridTest, LayoutObjectPlacementAndRotationFieldApply) {
  StackLayout_Grid3D* grid = MakeGrid();
  engine::Transform& t = grid->transform();
  t.SetPosition({10, 2, -3});
  t.SetRotation(engine::math::Euler(0, 90, 0));

  // Scaled object, identity `rotation`: offset (−1.1, 0, −0.55) scaled by 2, yawed by 90°.
  t.SetLocalScale({2, 2, 2});
  auto cell = grid->IndexToWorldPosition(0);
  // The yaw of 90° turns (x, y, z) into (z, y, −x). The scaled offset (−2.2, 0, −1.1) becomes
  // (−1.1, 0, 2.2), which is then added to the position (10, 2, −3).
  EXPECT_TRUE(Near(cell.position, {8.9f, 2, -0.8f}));
  EXPECT_TRUE(SameRotation(cell.rotation, t.rotation()));
  EXPECT_TRUE(Near(cell.scale, {1, 1, 1}));  // the object's scale does not enter

  // `rotation` turns the offset (x by 90°: (−1.1, 0.55, 0)), then the object's yaw applies;
  // the cell's rotation is the object's first, then `rotation`.
  t.SetLocalScale({1, 1, 1});
  grid->rotation = engine::math::Euler(90, 0, 0);
  cell = grid->IndexToWorldPosition(0);
  // After the yaw the offset (−1.1, 0.55, 0) is (0, 0.55, 1.1), again added to (10, 2, −3).
  EXPECT_TRUE(Near(cell.position, {10, 2.55f, -1.9f}));
  // This direction tells the two multiplication orders apart: with the factors swapped, forward
  // would end up along +x instead of pointing down.
  EXPECT_TRUE(Near(cell.rotation * engine::math::kForward, {0, -1, 0}));
  EXPECT_TRUE(SameRotation(cell.rotation, t.rotation() * grid->rotation));
}

// The same grid is measured without a reference, with one, and after the reference is destroyed,
// so the expected numbers also show that nothing from the reference lingers.
TEST_F(GridTest, ScaleReferenceSetsCellSizeAndRaisesTheCenter) {
  StackLayout_Grid3D* grid = MakeGrid(1, 2);
  grid->cellsScale = {0.5f, 0.5f, 0.5f};
  grid->cellsSpace = {0.1f, 0.1f, 0};
  // Without a reference: pitch (0.6, 0.6, ·), columns at x = ±0.3, layer 1 at y = 0.6.
  EXPECT_TRUE(Near(grid->FixedScale(), {0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(Near(grid->IndexToWorldPosition(0).position, {-0.3f, 0, 0}));
  EXPECT_TRUE(Near(grid->IndexToWorldPosition(3).position, {0.3f, 0.6f, 0}));

  // A unit box scaled (2, 3, 2): bounds size (2, 3, 2), times its local scale again, times
  // cellsScale → FixedScale (2, 4.5, 2). The center rises by 3 × 0.5 / 2 = 0.75.
  auto* mesh = Make("reference")->AddComponent<engine::MeshRenderer>();
  mesh->transform().SetPosition({50, 7, 50});  // the reference's own place does not matter
  mesh->transform().SetLocalScale({2, 3, 2});
  grid->scaleReference = mesh;
  EXPECT_TRUE(Near(grid->FixedScale(), {2, 4.5f, 2}));
  // The rise uses the bounds height 3 once, unlike FixedScale, where the local scale enters a
  // second time. Half of FixedScale's height would give 2.25 instead of 0.75.
  EXPECT_TRUE(Near(grid->FixedCenter(), {0, 0.75f, 0}));
  // Pitch (2.1, 4.6, ·): columns at x = ±1.05, layer 1 at y = 0.75 + 4.6.
  auto cell = grid->IndexToWorldPosition(0);
  EXPECT_TRUE(Near(cell.position, {-1.05f, 0.75f, 0}));
  EXPECT_TRUE(Near(grid->IndexToWorldPosition(3).position, {1.05f, 5.35f, 0}));
  // The reference widens the pitch and lifts the center but leaves the scale handed to the items
  // alone.
  EXPECT_TRUE(Near(cell.scale, {0.5f, 0.5f, 0.5f}));  // always cellsScale

  // A destroyed reference counts as none.
  world().DestroyImmediate(&mesh->gameObject());
  EXPECT_TRUE(Near(grid->IndexToWorldPosition(0).position, {-0.3f, 0, 0}));
}

// A dimension below 1 would otherwise lead to a division by zero or a negative cell count. The
// positions must stay finite, and repeated calls must not flood the log.
TEST_F(GridTest, RowsOrColsBelowOneAreReportedOnceAndDoNotCrash) {
  struct Case {
    int rows, cols;
    const char* line;
  };
  const Case cases[] = {
      {0, 3, "stacking: StackLayout_Grid3D on 'grid' has rows 0; it must be at least 1"},
      {2, -1, "stacking: StackLayout_Grid3D on 'grid' has cols -1; it must be at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    log().Clear();
    StackLayout_Grid3D* grid = MakeGrid(c.rows, c.cols);
    // Both entry points run for four indices, so eight calls share the single error line expected
    // below.
    for (int i = 0; i < 4; ++i) {
      const Vector3 p = grid->IndexToWorldPosition(i).position;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      int row = 0, col = 0, layer = 0;
      grid->IndexDecompose(i, row, col, layer);
    }
    ASSERT_EQ(log().Lines().size(), 1u);
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, c.line));
    // The grid is removed before the next case, which makes a new object under the same name.
    world().DestroyImmediate(&grid->gameObject());
  }
  StackLayout_Grid3D* both = MakeGrid(0, 0, "empty");
  log().Clear();
  both->IndexToWorldPosition(1);
  both->IndexToWorldPosition(2);
  // Rows and columns are reported separately, rows first. The second call adds nothing, so two
  // lines remain from two calls.
  EXPECT_EQ(log().Texts(),
            (std::vector<std::string>{
                "stacking: StackLayout_Grid3D on 'empty' has rows 0; it must be at least 1",
                "stacking: StackLayout_Grid3D on 'empty' has cols 0; it must be at least 1"}));
}

TEST_F(GridTest, InstantiateCopiesEveryDesignerField) {
  engine::GameObject* root = world().CreateTemplate("pile");
  // The reference sits below the template's root, so it is part of what Instantiate copies. That
  // is what allows the copied field to be redirected.
  auto* mesh =
      world().CreateTemplate("ref", &root->transform())->AddComponent<engine::MeshRenderer>();
  auto* grid = root->AddComponent<StackLayout_Grid3D>();
  grid->rows = 4;
  grid->cols = 5;
  grid->center = {1, 2, 3};
  grid->rotation = engine::math::Euler(0, 45, 0);
  grid->cellsSpace = {0.1f, 0.2f, 0.3f};
  grid->cellsScale = {2, 3, 4};
  grid->scaleReference = mesh;

  // Each field was given a value different from its neighbours, so a field that is skipped or
  // mixed up with another shows.
  auto* copy = world().Instantiate(*root)->GetComponent<StackLayout_Grid3D>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->rows, 4);
  EXPECT_EQ(copy->cols, 5);
  EXPECT_TRUE(Near(copy->center, {1, 2, 3}));
  EXPECT_TRUE(SameRotation(copy->rotation, grid->rotation));
  EXPECT_TRUE(Near(copy->cellsSpace, {0.1f, 0.2f, 0.3f}));
  EXPECT_TRUE(Near(copy->cellsScale, {2, 3, 4}));
  // The checks that follow read through the reference, so the test has to stop here if it is
  // empty.
  ASSERT_TRUE(copy->scaleReference);
  EXPECT_NE(copy->scaleReference.Get(), mesh);  // remapped to the copy's own child
  EXPECT_EQ(&copy->scaleReference->gameObject().transform().parent()->gameObject(),
            &copy->gameObject());
}

}  // namespace
