#pragma once
// ResourceInventory: the player's inventory of resource items, counted by `resourceName`. It
// mirrors the vehicle's pile plus the collected cash. Every Add and Remove by item also raises
// OnResourceChangeEvent with the signed amount, even when the removal was refused; listeners
// read the current count from the inventory rather than trusting the amount.
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "game/items/resource_item.h"
#include "game/lib/inventory/inventory.h"

class ResourceInventory : public Korvale::Inventory::Inventory {
  BH_OBJECT(ResourceInventory, Korvale::Inventory::Inventory)

  /// After every Add or Remove by item: (the item, +amount or −amount).
  engine::Event<ResourceItem*, int32_t> OnResourceChangeEvent;

  using Inventory::Add;
  using Inventory::GetItemAmount;
  using Inventory::Remove;

  /// A null item is a caller's error: logged, nothing changes, nothing is raised.
  void Add(ResourceItem* resourceItem, int32_t amount);
  void Remove(ResourceItem* resourceItem, int32_t amount);
  /// 0 for a null item.
  int32_t GetItemAmount(const ResourceItem* resourceItem) const;
};
