/*
 * Checks two placement tools for scene editing: one copies position and rotation between objects
 * of the same name, the other moves a parent to the centre of its first children. Both take lists
 * of transforms filled in by the test and are called directly, without stepping the world. Entries
 * they can't handle are logged and skipped, and the rest of the list is still processed.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/devtools/mess_position.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

namespace {

class MessPositionTest : public testkit::WorldTest {
 protected:
  MessPosition* tool = Make("Tool")->AddComponent<MessPosition>();
};

TEST_F(MessPositionTest, EditAllCopiesPlacementsToNamesakesAndReportsTheMissing) {
  engine::GameObject* base = Make("Door");
  base->transform().SetPosition({1, 2, 3});
  base->transform().SetRotation(engine::math::Euler(0, 30, 0));
  engine::GameObject* lonely = Make("Window");
  engine::GameObject* other = Make("Roof");
  engine::GameObject* edit = Make("Door");
  // The unmatched Window comes first, so the test also shows that a missing partner does not end
  // the loop before Door is reached.
  tool->baseList = {&lonely->transform(), &base->transform()};
  tool->editList = {&other->transform(), &edit->transform()};
  tool->EditAll();
  EXPECT_TRUE(testkit::Near(edit->transform().position(), {1, 2, 3}));
  EXPECT_TRUE(testkit::SameRotation(edit->transform().rotation(), engine::math::Euler(0, 30, 0)));
  EXPECT_TRUE(testkit::Near(other->transform().position(), {0, 0, 0}));
  // The name is logged before the search for a partner, so even an unmatched entry appears.
  EXPECT_EQ(log().Texts()[0], "  name  Window");
  EXPECT_TRUE(
      log().Contains("devtools: MessPosition on 'Tool': no object named 'Window' in editList"));
  EXPECT_TRUE(log().Contains("  name  Door"));
}

TEST_F(MessPositionTest, EditPartPosCentresOnTheFirstThreeChildrenAndSkipsShortParents) {
  engine::GameObject* part = Make("Part");
  part->transform().SetPosition({0, 4, 0});
  const engine::Vector3 kids[] = {{1, 1, 0}, {3, 5, 3}, {5, 0, 6}, {100, 0, 100}};
  for (const engine::Vector3& p : kids)
    Make("Piece", part)->transform().SetPosition(p);
  engine::GameObject* small = Make("Small");
  small->transform().SetPosition({7, 7, 7});
  Make("One", small);
  Make("Two", small);
  // The short parent comes first, so skipping it must not stop the work on Part.
  tool->partParentList = {&small->transform(), &part->transform()};
  tool->EditPartPos();
  // For the first three children x is (1 + 3 + 5) / 3 = 3 and z is (0 + 3 + 6) / 3 = 3. The fourth
  // at 100 would pull both far off. The height is expected at 0, not the old 4 nor the children's
  // mean of 2.
  EXPECT_TRUE(testkit::Near(part->transform().position(), {3, 0, 3}));
  EXPECT_TRUE(testkit::Near(small->transform().position(), {7, 7, 7}));
  EXPECT_TRUE(log().Contains(
      "devtools: MessPosition on 'Tool': 'Small' has 2 children, EditPartPos needs three"));
}

}  // namespace
