/*
 * At creation, publishes the Inventory on this object through a shared asset, logging an error if
 * either is missing.
 */
#include "game/lib/inventory/scriptable_inventory_connector.h"

#include "engine/log/log.h"

namespace Korvale::Inventory {

void ScriptableInventoryConnector::Awake() {
  if (!scriptableInventory) {
    engine::log::Error(
        "inventory: ScriptableInventoryConnector on '{0}' has no "
        "'scriptableInventory' asset",
        gameObject().Name());
    return;
  }
  Inventory* inventory = GetComponent<Inventory>();
  if (inventory == nullptr) {
    engine::log::Error(
        "inventory: ScriptableInventoryConnector on '{0}' finds no Inventory on "
        "its object",
        gameObject().Name());
  }
  // Reached with a null inventory too, so a failed lookup clears the asset's connection instead of
  // leaving an inventory set earlier.
  scriptableInventory->SetConnectedInventory(inventory);
}

BH_REFLECT(ScriptableInventoryConnector) {
  return engine::TypeBuilder<ScriptableInventoryConnector>("ScriptableInventoryConnector")
      .Field<&ScriptableInventoryConnector::scriptableInventory>("scriptableInventory")
      .Build();
}

}  // namespace Korvale::Inventory
