/*
 * Checks how an item is created from a template and enters its drop state, how kinds map to
 * resource names, and how the catalogue finds templates. The first tests build their items through
 * the fixture, while the last one loads the catalogue and the item templates from the asset store
 * and expects both routes to give the same objects. Logging counts as part of the result: a failed
 * lookup must leave one error line, and successful lookups and loads must leave none.
 */
#include "game/items/resource_item.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_store.h"
#include "engine/log/log.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_items_list.h"
#include "tests/game/items/item_fixture.h"

namespace {

using engine::Vector3;
using items_test::Near;

class ResourceItemTest : public items_test::ItemWorldTest {};

// Create only selects the drop state; entering it waits for the first frame. inited() tells the
// two apart, since CurrentState() already names the drop state before anything has run.
TEST_F(ResourceItemTest, CreateEntersOnlyTheDropStateBeforeTheFirstFrame) {
  ResourceItem* original = MakeTemplate("brick");
  // The template names another initial state; Create replaces it.
  original->initialState = original->resourceStat_Collect;
  engine::GameObject* parent = Make("Dropper");
  parent->transform().SetPosition({1, 0, 1});
  // The drop state takes its launch direction from the player. Without one it logs an error and
  // throws the item straight up.
  MakePlayer({5, 0, 0});

  // The position is in world space even with a parent. Taken as local to the parent at (1, 0, 1),
  // it would put the copy at (3, 3, 5).
  ResourceItem* copy = original->Create(&parent->transform(), {2, 3, 4});
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(ParentOf(copy), &parent->transform());
  EXPECT_TRUE(Near(copy->transform().position(), {2, 3, 4}));
  EXPECT_EQ(copy->CurrentState().Get(), copy->resourceStat_Drop.Get());
  EXPECT_EQ(copy->initialState.Get(), copy->resourceStat_Drop.Get());
  EXPECT_FALSE(copy->resourceStat_Drop->inited());  // entered at the first frame, not yet

  // A frame of no time runs the pending Starts and no physics step.
  Step(0);
  EXPECT_TRUE(copy->resourceStat_Drop->inited());
  // All three states belong to the copy, but only the current one may be entered when the pending
  // Starts run.
  EXPECT_FALSE(copy->resourceStat_Collect->inited());
  EXPECT_FALSE(copy->resourceStat_Unload->inited());
  EXPECT_EQ(copy->CurrentState().Get(), copy->resourceStat_Drop.Get());
  EXPECT_FALSE(copy->objectRigidBody->isKinematic());
  EXPECT_TRUE(copy->objectRigidBody->useGravity());
  // Physics is on from the first frame, but the pickup trigger waits for the drop's delay, so a
  // pile cannot take the item at once.
  EXPECT_FALSE(copy->resourceCollider->enabled());

  Steps(5, kDt);
  EXPECT_FALSE(copy->resourceStat_Collect->inited());
  EXPECT_FALSE(original->resourceStat_Drop->inited());  // the template is never touched
  EXPECT_EQ(copy->ItemName(), "brick");
}

TEST_F(ResourceItemTest, EnumNamesAreTheResourceNames) {
  struct Row {
    ResourceItemNameEnum kind;
    int value;
    const char* name;
  };
  // The numbers matter as much as the names, because other tests cast a list index to a kind:
  // index 1 has to mean stone.
  const Row rows[] = {{ResourceItemNameEnum::brick, 0, "brick"},
                      {ResourceItemNameEnum::stone, 1, "stone"},
                      {ResourceItemNameEnum::log, 2, "log"},
                      {ResourceItemNameEnum::woodPlank, 3, "woodPlank"},
                      {ResourceItemNameEnum::cash, 4, "cash"}};
  for (const Row& row : rows) {
    EXPECT_EQ(static_cast<int>(row.kind), row.value);
    EXPECT_EQ(ToString(row.kind), row.name);
    EXPECT_EQ(ResourceItemNameFromString(row.name), row.kind);
  }
  // Values just past the last kind and just below the first give an empty name, so a bad cast can
  // be detected by its text.
  EXPECT_EQ(ToString(static_cast<ResourceItemNameEnum>(kResourceItemNameCount)), "");
  EXPECT_EQ(ToString(static_cast<ResourceItemNameEnum>(-1)), "");
  // An unknown name gives no value instead of falling back to some kind, and a difference in case
  // is enough to make it unknown.
  EXPECT_FALSE(ResourceItemNameFromString("Brick").has_value());
}

TEST_F(ResourceItemTest, CatalogueFindsTheFirstTemplateOfANameOrLogs) {
  auto* catalogue = engine::Assets::Create<ResourceItemsList>("items");
  ResourceItem* brick = MakeTemplate("brick");
  ResourceItem* stone = MakeTemplate("stone");
  ResourceItem* secondBrick = MakeTemplate("brick");
  catalogue->resourceItemsList = {brick, stone, secondBrick};

  EXPECT_EQ(catalogue->AllResourceItems().size(), 3u);
  // Two entries are named brick. The search returns the earlier one, so secondBrick cannot be
  // reached by name.
  EXPECT_EQ(catalogue->GetItemTemplate("brick"), brick);
  EXPECT_EQ(catalogue->GetItemTemplate(ResourceItemNameEnum::stone), stone);
  EXPECT_TRUE(log().Lines().empty());

  EXPECT_EQ(catalogue->GetItemTemplate(ResourceItemNameEnum::woodPlank), nullptr);
  EXPECT_EQ(catalogue->GetItemTemplate("Brick"), nullptr);  // ordinal, case-sensitive
  // One line for each failed lookup: the enum overload reports the kind by its resource name, just
  // as the text overload reports the text it was given.
  ASSERT_EQ(log().Lines().size(), 2u);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "can't find item woodPlank"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "can't find item Brick"));
}

TEST_F(ResourceItemTest, EveryKindsTemplateLoadsAndTheCatalogueResolvesThem) {
  auto* catalogue = engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  ASSERT_NE(catalogue, nullptr) << ::testing::PrintToString(log().Texts());
  // The loop below indexes the list by kind, so a wrong size has to stop the test here, before an
  // entry outside the list is read.
  ASSERT_EQ(catalogue->AllResourceItems().size(), static_cast<size_t>(kResourceItemNameCount));

  for (int i = 0; i < kResourceItemNameCount; ++i) {
    const auto kind = static_cast<ResourceItemNameEnum>(i);
    const std::string name(ToString(kind));
    SCOPED_TRACE(name);
    engine::GameObject* root = engine::Assets::LoadTemplate("templates/items/" + name);
    ASSERT_NE(root, nullptr) << ::testing::PrintToString(log().Texts());
    ResourceItem* item = root->GetComponent<ResourceItem>();
    ASSERT_NE(item, nullptr);
    // Pointer equality: loading the template by path must give the very object the catalogue
    // refers to, not a second copy.
    EXPECT_EQ(catalogue->AllResourceItems()[i].Get(), item);  // catalogue order = enum order
    EXPECT_EQ(catalogue->GetItemTemplate(kind), item);
    EXPECT_EQ(item->resourceName, name);
    EXPECT_EQ(item->resourceIcon, "icon_" + name);
    // The content leaves the initial state unset; Create puts the drop state there on each copy.
    EXPECT_FALSE(item->initialState);

    // Every reference is on the item's own tree.
    ASSERT_TRUE(item->resourceStat_Drop && item->resourceStat_Collect && item->resourceStat_Unload);
    EXPECT_EQ(&item->resourceStat_Drop->gameObject(), root);
    EXPECT_EQ(&item->resourceStat_Collect->gameObject(), root);
    ASSERT_TRUE(item->splashObjectMovemenet && item->splashObjectHelper);
    // The helper must refer to this item's own mover, or its flight effects would follow another
    // object's path.
    EXPECT_EQ(item->splashObjectHelper->splashObjectMovemenet.Get(),
              item->splashObjectMovemenet.Get());
    ASSERT_TRUE(item->objectRigidBody);
    EXPECT_TRUE(item->objectRigidBody->isKinematic());  // the drop state turns physics on
    EXPECT_EQ(item->resourceStat_Collect->stackable.Get(),
              root->GetComponent<Korvale::Stacking::Stackable>());

    // A solid body on the item layer and a separate pickup trigger on the pickup layer.
    const auto* body = root->GetComponent<engine::BoxCollider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isTrigger());
    EXPECT_EQ(body->layer(), ResourceItem::kItemLayer);
    ASSERT_TRUE(item->resourceCollider);
    EXPECT_TRUE(item->resourceCollider->isTrigger());
    EXPECT_EQ(item->resourceCollider->layer(), ResourceItem::kPickupLayer);
    // Off in the content as well, so the trigger is not active before the drop state's delay has
    // run.
    EXPECT_FALSE(item->resourceCollider->enabled());
    ASSERT_TRUE(item->resourceStat_Drop->triggerHelper);
    EXPECT_EQ(&item->resourceStat_Drop->triggerHelper->gameObject(),
              &item->resourceCollider->gameObject());

    // The launch and flight inputs.
    const ResourceStat_Drop& drop = *item->resourceStat_Drop;
    // Both fields are two-component ranges, padded with a zero z for Near: the horizontal speed is
    // drawn from 2 to 4 and the upward speed from 4 to 6.
    EXPECT_TRUE(Near({drop.velocityPower, 0}, {2, 4, 0}));
    EXPECT_TRUE(Near({drop.yVelocityPower, 0}, {4, 6, 0}));
    EXPECT_FLOAT_EQ(drop.angularPowerMax, 5);
    EXPECT_FLOAT_EQ(drop.dropAngle, 30);
    EXPECT_FLOAT_EQ(drop.colliderActiveDelay, 0.6f);
    const ResourceStat_Collect& collect = *item->resourceStat_Collect;
    EXPECT_FLOAT_EQ(collect.collectTime, 0.5f);
    EXPECT_FLOAT_EQ(collect.rotationSpeedMax, 360);
    EXPECT_FLOAT_EQ(collect.maxHeight, ResourceStat_Collect::kDefaultMaxHeight);
    EXPECT_TRUE(collect.isOrderlyTransfrom);
  }
  EXPECT_TRUE(log().Lines().empty()) << ::testing::PrintToString(log().Texts());
}

}  // namespace
