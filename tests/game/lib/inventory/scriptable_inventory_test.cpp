/*
 * Checks that a connector publishes the Inventory beside it through an asset once its object
 * becomes active, and withdraws it when the object is destroyed. Objects start inactive so that
 * their components and fields can be set up before activation does the connecting.
 */
#include <gtest/gtest.h>

#include "game/lib/inventory/inventory.h"
#include "game/lib/inventory/scriptable_inventory.h"
#include "game/lib/inventory/scriptable_inventory_connector.h"
#include "tests/support/world_fixture.h"

using Korvale::Inventory::Inventory;
using Korvale::Inventory::ScriptableInventory;
using Korvale::Inventory::ScriptableInventoryConnector;

namespace {

class ScriptableInventoryTest : public testkit::WorldTest {};

TEST_F(ScriptableInventoryTest, TheConnectorConnectsTheInventoryOnItsObject) {
  ScriptableInventory asset;
  engine::GameObject* go = MakeInactive("player");
  auto* inventory = go->AddComponent<Inventory>();
  // Assigning the asset alone connects nothing; the null check that follows holds until SetActive.
  go->AddComponent<ScriptableInventoryConnector>()->scriptableInventory = &asset;
  EXPECT_EQ(asset.ConnectedInventory(), nullptr);

  go->SetActive(true);
  EXPECT_EQ(asset.ConnectedInventory(), inventory);

  // Destroyed while the asset, a local of this test, is still alive to be asked.
  world().DestroyImmediate(go);
  EXPECT_EQ(asset.ConnectedInventory(), nullptr);
}

TEST_F(ScriptableInventoryTest, AConnectorWithoutAnAssetIsReported) {
  engine::GameObject* go = MakeInactive("player");
  go->AddComponent<Inventory>();
  // The asset field is left unset, so activation has nothing to connect to and logs an error.
  go->AddComponent<ScriptableInventoryConnector>();
  go->SetActive(true);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "inventory: ScriptableInventoryConnector on 'player' has no "
                             "'scriptableInventory' asset"));
}

}  // namespace
