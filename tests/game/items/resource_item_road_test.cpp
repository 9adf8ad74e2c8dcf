// The road of a dropped burst with the content templates: thrown out by physics away from the
// vehicle, collectable after the delay, and flown into the pile when the vehicle drives
// through them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/asset_store.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "tests/game/items/item_fixture.h"

namespace {

using engine::Vector3;

class ItemRoadTest : public items_test::ItemWorldTest {};

TEST_F(ItemRoadTest, ABurstThrownAwayFromTheVehicleEndsInThePileWhenItDrivesThrough) {
  auto* catalogue = engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  ASSERT_NE(catalogue, nullptr);
  const ResourceItem* original = catalogue->GetItemTemplate(ResourceItemNameEnum::log);
  ASSERT_NE(original, nullptr);

  PlayerManager* player = MakePlayer({0, 1, 0});
  engine::GameObject* vehicle = &player->gameObject();
  engine::GameObject* pileObject = MakeInactive("Pile", vehicle);
  pileObject->transform().SetLocalPosition({0, 0.3f, 0});
  auto* pile = pileObject->AddComponent<StackPlace>();
  pile->rows = 2;
  pile->cols = 2;
  pile->cellsScale = {0.5f, 0.5f, 0.5f};
  pile->maxCapacity = 10;
  auto* sensor = pileObject->AddComponent<engine::BoxCollider>();
  sensor->SetSize({7, 2.5f, 3});
  sensor->SetLayer(ResourceItem::kVehicleLayer);
  pileObject->SetActive(true);

  std::vector<ResourceItem*> burst;
  for (int i = 0; i < 6; ++i) {
    ResourceItem* item = original->Create(nullptr, {0, 1, 4});
    item->resourceStat_Drop->isDropAgainstPlayer = true;
    item->resourceStat_Drop->RandomRotation();
    burst.push_back(item);
  }
  Step(0);
  for (ResourceItem* item : burst)
    EXPECT_GT(item->objectRigidBody->velocity().z, 1);

  // They land beyond the drop point and lie there, collectable, out of the pile's reach.
  Steps(150, kDt);
  for (ResourceItem* item : burst) {
    EXPECT_GT(item->transform().position().z, 4.5f);
    EXPECT_LT(item->transform().position().y, 0.5f);
    EXPECT_TRUE(item->resourceCollider->enabled());
  }
  EXPECT_EQ(pile->UsedCapacity(), 0);

  // Drive through at 5 units per second.
  for (int frame = 0; frame < 150; ++frame) {
    vehicle->transform().SetPosition(vehicle->transform().position() + Vector3{0, 0, 0.1f});
    Step(kDt);
  }
  Steps(30, kDt);  // the last flights land
  ASSERT_EQ(pile->UsedCapacity(), 6);
  for (ResourceItem* item : burst) {
    const auto* slot = SlotOf(item);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ParentOf(item), &slot->transform());
    EXPECT_TRUE(items_test::Near(item->transform().localPosition(), {0, 0, 0}));
    EXPECT_TRUE(item->objectRigidBody->isKinematic());
  }
}

}  // namespace
