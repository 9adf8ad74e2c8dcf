#pragma once
// InventoryUIManager: binds per-item views to an inventory before its first frame. Each view is
// registered under its item's name and initialised with the current count; later changes are
// forwarded by name. Two views of the same name are a configuration error: the first is kept,
// the later one is reported and left unbound.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/inventory.h"
#include "game/lib/inventory/inventory_item_ui.h"

namespace Korvale::Inventory {

class InventoryUIManager : public engine::Component {
  BH_OBJECT(InventoryUIManager, engine::Component)

  /// Designer input: the item views to bind, in order.
  std::vector<engine::Ref<InventoryItemUI>> inventoryItemUIs;
  /// The bound views by item name; empty until Start.
  std::unordered_map<std::string, engine::Ref<InventoryItemUI>> itemUIs;

  /// The inventory to show, supplied by the subclass; nullptr is a configuration error.
  virtual Inventory* m_inventory() const = 0;

  void Start() override;
  /// Registers the view under its item's name. False, with an error line, for a view without
  /// an item or of a name already bound.
  virtual bool AddItemUI(InventoryItemUI& itemUI);
  /// Forwards a change to the view bound under `itemName`, if any.
  virtual void OnUpdateValue(const std::string& itemName, int32_t oldValue, int32_t newValue,
                             engine::Transform* originTransform);
};

}  // namespace Korvale::Inventory
