/*
 * Checks that pressing T with an active dev tool puts a fresh copy of a template item into a stack
 * place, and that a full place or an unset item field stops it. The fixture builds the template, a
 * pile limited to two items and the tool, and the tests then act on them through the installed
 * input system or a direct call. A fed key takes effect in the following Step(), so the key test
 * steps before it reads the pile.
 */
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "game/devtools/dev_add_test_item.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stackable.h"
#include "game/stacking/stack_place.h"
#include "tests/support/world_fixture.h"

namespace {

class DevAddTestItemTest : public testkit::WorldTest {
 protected:
  DevAddTestItemTest() {
    input = &engine::InputSystem::Install(world());
    engine::GameObject* tmpl = world().CreateTemplate("Brick");
    item = tmpl->AddComponent<ResourceItem>();
    item->resourceName = "brick";
    tmpl->AddComponent<Korvale::Stacking::Stackable>();
    engine::GameObject* p = Make("Pile");
    p->transform().SetPosition({3, 1, 0});
    pile = p->AddComponent<StackPlace>();
    pile->rows = 2;
    pile->cols = 2;
    pile->maxCapacity = 2;
    // Created inactive so that both references are in place before the tool's object first becomes
    // active.
    engine::GameObject* d = MakeInactive("Dev");
    dev = d->AddComponent<DevAddTestItem>();
    dev->stackPlace = pile;
    dev->testItem = item;
    d->SetActive(true);
  }
  engine::InputSystem* input = nullptr;
  ResourceItem* item = nullptr;
  StackPlace* pile = nullptr;
  DevAddTestItem* dev = nullptr;
};

TEST_F(DevAddTestItemTest, KeyAddsACopyStraightIntoItsSlotWhileThereIsRoom) {
  Step();
  EXPECT_EQ(pile->UsedCapacity(), 0);
  input->FeedKey(engine::Key::T);
  Step();
  ASSERT_EQ(pile->UsedCapacity(), 1);
  ResourceItem* added = pile->stackedItems[0].Get();
  ASSERT_NE(added, nullptr);
  EXPECT_NE(added, item);
  EXPECT_EQ(added->resourceName, "brick");
  auto* slot = added->GetComponent<Korvale::Stacking::Stackable>()->TargetStackTransform().Get();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(added->transform().parent(), &slot->transform());
  EXPECT_TRUE(engine::math::Equal(added->transform().localPosition(), {0, 0, 0}));
  Step();
  EXPECT_EQ(pile->UsedCapacity(), 1) << "one per press";
  // With the first press these make four requests. maxCapacity stops the pile at 2 even though
  // rows times cols is 4.
  for (int i = 0; i < 3; ++i) {
    input->FeedKey(engine::Key::T);
    Step();
  }
  EXPECT_EQ(pile->UsedCapacity(), 2) << "up to capacity";
  EXPECT_FALSE(log().Contains("ERROR: better to check AVAILABILITY before this"));
}

TEST_F(DevAddTestItemTest, EmptyFieldAddsNothing) {
  dev->testItem = nullptr;
  dev->AddTestItem();
  EXPECT_EQ(pile->UsedCapacity(), 0);
}

}  // namespace
