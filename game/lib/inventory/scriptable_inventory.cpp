#include "game/lib/inventory/scriptable_inventory.h"

namespace Korvale::Inventory {

// The connection is run-time state; the asset has no designer fields.
BH_REFLECT(ScriptableInventory) {
  return engine::TypeBuilder<ScriptableInventory>("ScriptableInventory").Build();
}

}  // namespace Korvale::Inventory
