#pragma once
// One physical resource piece: a brick, a stone, a log, a wooden plank or a bundle of cash.
// Its kind is `resourceName`; two items are of the same kind exactly when these strings are
// equal. Every item's object also carries a Stackable marker naming its slot.
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/inventory_item.h"

class ResourceItem : public engine::Component, public Korvale::Inventory::IInventoryItem {
  BH_OBJECT(ResourceItem, engine::Component)

  /// One of "brick", "stone", "log", "woodPlank", "cash".
  std::string resourceName;
  /// Name of the kind's icon picture.
  std::string resourceIcon;

  const std::string& ItemName() const override { return resourceName; }
};
