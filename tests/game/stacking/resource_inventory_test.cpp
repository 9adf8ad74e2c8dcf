/*
 * Checks the item overloads that ResourceInventory adds on top of counting by name. An item is
 * counted under its resourceName, so the item and name overloads read the same count. Two events
 * are watched: one reports counts that really changed, the other reports the amount an item call
 * asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/items/resource_item.h"
#include "game/stacking/resource_inventory.h"
#include "tests/support/world_fixture.h"

namespace {

using ResourceChange = std::pair<ResourceItem*, int32_t>;

class ResourceInventoryTest : public testkit::WorldTest {
 protected:
  ResourceInventoryTest() {
    inventory = Make("player")->AddComponent<ResourceInventory>();
    logItem = Make("log")->AddComponent<ResourceItem>();
    logItem->resourceName = "log";
    inventory->OnResourceChangeEvent.Add(
        [this](ResourceItem* item, int32_t amount) { resourceChanges.emplace_back(item, amount); });
    inventory->ItemValueChangedEvent.Add(
        [this](const std::string&, int32_t, int32_t, engine::Transform*) { ++countChanges; });
  }

  ResourceInventory* inventory = nullptr;
  ResourceItem* logItem = nullptr;
  std::vector<ResourceChange> resourceChanges;
  int countChanges = 0;
};

TEST_F(ResourceInventoryTest, AddCountsUnderTheResourceNameAndReportsTheAmount) {
  inventory->Add(logItem, 2);
  EXPECT_EQ(inventory->GetItemAmount(logItem), 2);
  EXPECT_EQ(inventory->GetItemAmount("log"), 2);
  EXPECT_EQ(countChanges, 1);
  EXPECT_EQ(resourceChanges, (std::vector<ResourceChange>{{logItem, 2}}));
}

TEST_F(ResourceInventoryTest, ARefusedRemovalIsStillReportedWithTheNegativeAmount) {
  inventory->Add(logItem, 2);
  resourceChanges.clear();
  countChanges = 0;

  // Asking for 3 of 2 is refused as a whole, not cut down to 2. The count event stays silent, yet
  // the resource event still carries -3.
  inventory->Remove(logItem, 3);
  EXPECT_EQ(inventory->GetItemAmount(logItem), 2);
  EXPECT_EQ(countChanges, 0);
  EXPECT_EQ(resourceChanges, (std::vector<ResourceChange>{{logItem, -3}}));

  inventory->Remove(logItem, 2);
  EXPECT_EQ(inventory->GetItemAmount(logItem), 0);
  EXPECT_EQ(countChanges, 1);
  // Summing the reported amounts does not give the stock: 2 - 3 - 2 is -3, while the count is 0. A
  // listener that needs the real count has to ask the inventory.
  EXPECT_EQ(resourceChanges, (std::vector<ResourceChange>{{logItem, -3}, {logItem, -2}}));
}

TEST_F(ResourceInventoryTest, TheNameOverloadsOfTheBaseStillWork) {
  inventory->Add("cash", 5);
  inventory->Remove("cash", 2);
  EXPECT_EQ(inventory->GetItemAmount("cash"), 3);
  EXPECT_TRUE(resourceChanges.empty());  // only the item overloads report resources
}

TEST_F(ResourceInventoryTest, ANullItemIsReportedAndChangesNothing) {
  // The variable's type selects the item overloads rather than the name ones.
  ResourceItem* none = nullptr;
  inventory->Add(none, 1);
  inventory->Remove(none, 1);
  EXPECT_EQ(inventory->GetItemAmount(none), 0);
  EXPECT_TRUE(inventory->InventoryItems().empty());
  EXPECT_TRUE(resourceChanges.empty());
  // The whole log is compared, so asking for the amount of a null item must give 0 without a line
  // of its own.
  EXPECT_EQ(log().Texts(),
            (std::vector<std::string>{
                "stacking: ResourceInventory.Add on 'player' called without an item",
                "stacking: ResourceInventory.Remove on 'player' called without an item"}));
}

}  // namespace
