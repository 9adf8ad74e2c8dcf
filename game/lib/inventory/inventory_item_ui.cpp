/*
 * Registers the item view's type for reflection, with no fields of its own.
 */
#include "game/lib/inventory/inventory_item_ui.h"

namespace Korvale::Inventory {

BH_REFLECT(InventoryItemUI) {
  return engine::TypeBuilder<InventoryItemUI>("InventoryItemUI").Build();
}

}  // namespace Korvale::Inventory
