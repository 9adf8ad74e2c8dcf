#pragma once
// InventoryItemUI: the view of one item kind, bound to an inventory by an InventoryUIManager.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/inventory_item.h"

namespace Korvale::Inventory {

class InventoryItemUI : public engine::Component {
  BH_OBJECT(InventoryItemUI, engine::Component)

  /// The item kind shown; its ItemName is the name the view is bound under.
  virtual const IInventoryItem* InventoryItem() const = 0;
  /// After every change of the item's count; `originTransform` may be nullptr.
  virtual void OnValueUpdated(int32_t oldValue, int32_t newValue,
                              engine::Transform* originTransform) = 0;
  /// Once, when bound, with the item's current count (0 when missing).
  virtual void OnInit(int32_t itemValue) = 0;
};

}  // namespace Korvale::Inventory
