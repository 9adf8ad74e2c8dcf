/*
 * Adapts the name-based inventory to item pointers: a call checks the item, changes the count
 * under its resourceName and then raises the change event. Items sharing a resourceName therefore
 * share one count.
 */
#include "game/stacking/resource_inventory.h"

#include "engine/log/log.h"

namespace {

bool Present(const ResourceItem* resourceItem, const ResourceInventory& inventory,
             const char* operation) {
  if (resourceItem != nullptr) return true;
  engine::log::Error("stacking: ResourceInventory.{0} on '{1}' called without an item", operation,
                     inventory.gameObject().Name());
  return false;
}

}  // namespace

void ResourceInventory::Add(ResourceItem* resourceItem, int32_t amount) {
  if (!Present(resourceItem, *this, "Add")) return;
  Inventory::Add(resourceItem->resourceName, amount);
  // Raised after the base call, so a listener that reads the count sees the new one.
  OnResourceChangeEvent.Invoke(resourceItem, amount);
}

void ResourceInventory::Remove(ResourceItem* resourceItem, int32_t amount) {
  if (!Present(resourceItem, *this, "Remove")) return;
  // Removing 3 reports -3. The negation below is done unsigned because negating the lowest int32_t
  // as a signed value would overflow.
  Inventory::Remove(resourceItem->resourceName, amount);
  // Raised also when the base refused; wraps like the base's counts for the lowest amount.
  OnResourceChangeEvent.Invoke(resourceItem,
                               static_cast<int32_t>(0u - static_cast<uint32_t>(amount)));
}

int32_t ResourceInventory::GetItemAmount(const ResourceItem* resourceItem) const {
  return resourceItem != nullptr ? Inventory::GetItemAmount(resourceItem->resourceName) : 0;
}

BH_REFLECT(ResourceInventory) {
  return engine::TypeBuilder<ResourceInventory>("ResourceInventory").Build();
}
