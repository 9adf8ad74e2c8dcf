/*
 * Changes and reads item counts by name. Add and Remove update the entry and the running total
 * together and only then raise the change event, so a listener that reads the inventory finds both
 * up to date. Reads go through HasItem, which treats a count of 0 like a missing name.
 */
#include "game/lib/inventory/inventory.h"

namespace Korvale::Inventory {

namespace {

// Two's-complement wrap instead of signed overflow, which would be undefined.
int32_t WrappingAdd(int32_t a, int32_t b) {
  // For example, 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void Inventory::Add(const std::string& itemName, int32_t amount,
                    engine::Transform* originTransform) {
  int32_t& entry = inventoryItems_.FindOrAdd(itemName);
  const int32_t oldValue = entry;
  entry = WrappingAdd(oldValue, amount);
  itemsCount_ = WrappingAdd(itemsCount_, amount);
  Raise(itemName, oldValue, entry, originTransform);
}

void Inventory::Remove(const std::string& itemName, int32_t amount,
                       engine::Transform* originTransform) {
  // Tested with Find, which adds nothing, so a refused removal does not list a new name. With a
  // count of 3, removing 5 leaves 3, while removing 3 leaves a listed entry at 0.
  if (const int32_t* count = inventoryItems_.Find(itemName); count == nullptr || *count < amount) {
    return;
  }
  int32_t& entry = inventoryItems_.FindOrAdd(itemName);
  const int32_t oldValue = entry;
  entry = WrappingSub(oldValue, amount);
  itemsCount_ = WrappingSub(itemsCount_, amount);
  Raise(itemName, oldValue, entry, originTransform);
}

void Inventory::Raise(const std::string& itemName, int32_t oldValue, int32_t newValue,
                      engine::Transform* originTransform) {
  // The name is copied: a listener may add names and so move the map's entries.
  const std::string name = itemName;
  ItemValueChangedEvent.Invoke(name, oldValue, newValue, originTransform);
}

bool Inventory::HasItem(const std::string& itemName, int32_t& amount) const {
  amount = 0;
  const int32_t* count = inventoryItems_.Find(itemName);
  if (count == nullptr || *count == 0) return false;
  amount = *count;
  return true;
}

int32_t Inventory::GetItemAmount(const std::string& itemName) const {
  int32_t amount = 0;
  // The result can be ignored because HasItem sets the amount to 0 before it looks for the name.
  HasItem(itemName, amount);
  return amount;
}

BH_REFLECT(Inventory) {
  return engine::TypeBuilder<Inventory>("Inventory").Build();
}

}  // namespace Korvale::Inventory
