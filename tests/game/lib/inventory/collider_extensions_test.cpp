/*
 * Looking up the inventory for a collider is expected to happen once per collider, with the answer
 * kept from then on, including the answer that there is none. The tests change the object after
 * the first call to tell a remembered answer from a fresh search.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/lib/extensions/collider_extensions.h"
#include "game/lib/inventory/inventory.h"
#include "tests/support/world_fixture.h"

using Korvale::Extensions::ColliderExtensions;
using Korvale::Inventory::Inventory;

namespace {

class ColliderExtensionsTest : public testkit::WorldTest {};

TEST_F(ColliderExtensionsTest, FindsTheInventoryOnTheCollidersObjectAndKeepsTheAnswer) {
  engine::GameObject* vehicle = Make("vehicle");
  auto* collider = vehicle->AddComponent<engine::BoxCollider>();
  auto* inventory = vehicle->AddComponent<Inventory>();
  EXPECT_EQ(ColliderExtensions::GetInventory(*collider), inventory);

  // The remembered answer stands: a second inventory added later is not looked up.
  world().DestroyImmediate(inventory);
  // The object has a live inventory again, so a new search would find it. The null below shows
  // that the kept reference to the destroyed one is still used and reads as empty.
  vehicle->AddComponent<Inventory>();
  EXPECT_EQ(ColliderExtensions::GetInventory(*collider), nullptr);
}

TEST_F(ColliderExtensionsTest, AColliderWithoutAnInventoryStaysWithoutOne) {
  engine::GameObject* rock = Make("rock");
  auto* collider = rock->AddComponent<engine::BoxCollider>();
  EXPECT_EQ(ColliderExtensions::GetInventory(*collider), nullptr);
  // Added after the first lookup said none, so only a remembered null gives null again.
  rock->AddComponent<Inventory>();
  EXPECT_EQ(ColliderExtensions::GetInventory(*collider), nullptr);
}

// Many short-lived colliders (items come and go) neither match old entries nor disturb the
// remembered answers of live ones.
TEST_F(ColliderExtensionsTest, CollidersThatComeAndGoLeaveLiveAnswersAlone) {
  engine::GameObject* vehicle = Make("vehicle");
  auto* vehicleCollider = vehicle->AddComponent<engine::BoxCollider>();
  auto* vehicleInventory = vehicle->AddComponent<Inventory>();
  ASSERT_EQ(ColliderExtensions::GetInventory(*vehicleCollider), vehicleInventory);
  engine::GameObject* rock = Make("rock");
  auto* rockCollider = rock->AddComponent<engine::BoxCollider>();
  ASSERT_EQ(ColliderExtensions::GetInventory(*rockCollider), nullptr);
  // Makes the last check meaningful: a fresh search would now find this inventory.
  rock->AddComponent<Inventory>();

  for (int i = 0; i < 500; ++i) {
    engine::GameObject* item = Make("item");
    auto* collider = item->AddComponent<engine::BoxCollider>();
    // Items alternate between having an inventory and having none. A freed collider's address may
    // be reused, so an entry matched by address alone could hand item 1 the answer of item 0.
    Inventory* own = i % 2 == 0 ? item->AddComponent<Inventory>() : nullptr;
    ASSERT_EQ(ColliderExtensions::GetInventory(*collider), own);
    world().DestroyImmediate(item);
  }

  EXPECT_EQ(ColliderExtensions::GetInventory(*vehicleCollider), vehicleInventory);
  EXPECT_EQ(ColliderExtensions::GetInventory(*rockCollider), nullptr);
}

}  // namespace
