#pragma once
// Inventory: counts items by name. Every change raises ItemValueChangedEvent synchronously, so
// a listener sees the new count at once. Names stay listed once added, also at a count of 0.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/inventory_item_map.h"

namespace Korvale::Inventory {

class Inventory : public engine::Component {
  BH_OBJECT(Inventory, engine::Component)

  /// After every change of a count: (item name, old count, new count, origin or nullptr).
  /// The origin is where the change came from, for views that animate from there.
  engine::Event<const std::string&, int32_t, int32_t, engine::Transform*> ItemValueChangedEvent;

  /// Count per item name, in the order names were first added.
  const InventoryItemMap& InventoryItems() const { return inventoryItems_; }
  /// Sum of all amounts added minus all amounts removed.
  int32_t ItemsCount() const { return itemsCount_; }

  /// Adds `amount` (not validated: a negative amount lowers the count, even below 0).
  void Add(const std::string& itemName, int32_t amount, engine::Transform* originTransform);
  void Add(const std::string& itemName, int32_t amount) { Add(itemName, amount, nullptr); }
  /// Adds 1.
  void Add(const std::string& itemName, engine::Transform* originTransform) {
    Add(itemName, 1, originTransform);
  }

  /// Removes `amount`; refused without a message (nothing changes, nothing is raised) when the
  /// name is missing or its count is below `amount`.
  void Remove(const std::string& itemName, int32_t amount, engine::Transform* originTransform);
  void Remove(const std::string& itemName, int32_t amount) { Remove(itemName, amount, nullptr); }
  /// Removes 1.
  void Remove(const std::string& itemName, engine::Transform* originTransform) {
    Remove(itemName, 1, originTransform);
  }

  /// False with `amount` 0 when the name is missing or at 0; else true with the count (also a
  /// negative one).
  bool HasItem(const std::string& itemName, int32_t& amount) const;
  /// The amount HasItem gives: 0 for a missing name.
  int32_t GetItemAmount(const std::string& itemName) const;

 private:
  void Raise(const std::string& itemName, int32_t oldValue, int32_t newValue,
             engine::Transform* originTransform);

  InventoryItemMap inventoryItems_;
  int32_t itemsCount_ = 0;
};

}  // namespace Korvale::Inventory
