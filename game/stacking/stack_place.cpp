/*
 * Keeps three things in step for a pile: the list of stacked items, the pool of idle slots and the
 * cell each slot sits at. Adds and takes first purge destroyed entries, then edit the list, then
 * hand out or return a slot, and raise their event last. ReArrange turns list positions into
 * cells, so an edit that shifts items reaches their slots only once it has run.
 */
#include "game/stacking/stack_place.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/lib/stacking/stackable.h"

using Korvale::Stacking::Stackable;
using Korvale::Stacking::StackTransform;

BH_REFLECT(StackPlace) {
  return engine::TypeBuilder<StackPlace>("StackPlace")
      .Field<&StackPlace::maxCapacity>("maxCapacity")
      .Operation("ChangeCapacity", &StackPlace::ChangeCapacity)
      .Build();
}

namespace {

// Null has two meanings here: the item carries no Stackable, or its Stackable has no live slot.
StackTransform* SlotOf(const ResourceItem& item) {
  const Stackable* stackable = item.GetComponent<Stackable>();
  return stackable ? stackable->TargetStackTransform().Get() : nullptr;
}

// Kind is equality of resourceName, so two distinct objects with the same name are interchangeable
// in searches and counts.
bool SameKind(const ResourceItem& a, const ResourceItem& b) {
  return a.resourceName == b.resourceName;
}

}  // namespace

bool StackPlace::AddToStack(ResourceItem* resourceItem) {
  if (!resourceItem) {
    engine::log::Error("stacking: StackPlace '{0}' was given no item to add", Name());
    return false;
  }
  // Destroyed entries still count in UsedCapacity, so they go before the room test: with capacity
  // 3 and three entries, one of them destroyed, the add is accepted.
  DropDestroyedItems();
  if (!HasCapacity()) {
    engine::log::Error("ERROR: better to check AVAILABILITY before this");
    return false;
  }
  Stackable* stackable = resourceItem->GetComponent<Stackable>();
  if (!stackable) {
    engine::log::Error("stacking: item '{0}' has no Stackable; StackPlace '{1}' did not add it",
                       resourceItem->Name(), Name());
    return false;
  }
  // An item has one target slot, so listing it twice would make ReArrange place that slot at two
  // cells in turn, leaving the lower one empty.
  if (Contains(*resourceItem)) {
    engine::log::Error("stacking: item '{0}' is already in StackPlace '{1}'", resourceItem->Name(),
                       Name());
    return false;
  }
  stackedItems.push_back(resourceItem);
  ReArrange();
  OnAddResourceEvent.Invoke(resourceItem);
  return true;
}

bool StackPlace::RestoreToStack(ResourceItem* resourceItem) {
  // Listeners run synchronously inside AddToStack, so raising the flag around the call is enough
  // for them to see it. It is lowered after a refused add too.
  restoring_ = true;
  const bool added = AddToStack(resourceItem);
  restoring_ = false;
  return added;
}

ResourceItem* StackPlace::GetFromStack(ResourceItem* resourceItem) {
  if (!resourceItem) return nullptr;
  const bool dropped = DropDestroyedItems();
  // Searches from the top down; the unsigned index is tested before it is decremented, so an empty
  // list ends at once. With [A, B, A, C] and kind A, index 2 is removed and C moves from cell 3 to
  // cell 2.
  for (size_t i = stackedItems.size(); i-- > 0;) {
    ResourceItem* item = stackedItems[i].Get();
    if (!SameKind(*item, *resourceItem)) continue;
    stackedItems.erase(stackedItems.begin() + static_cast<std::ptrdiff_t>(i));
    ReleaseSlot(*item);
    ReArrange();
    OnGetResourceEvent.Invoke(resourceItem);
    return item;
  }
  // No item matched, but the purge may have shifted the survivors, so their slots must still be
  // moved to their new cells.
  if (dropped) ReArrange();
  return nullptr;
}

ResourceItem* StackPlace::GetLastItem() {
  const bool dropped = DropDestroyedItems();
  if (stackedItems.empty()) return nullptr;
  ResourceItem* item = stackedItems.back().Get();
  stackedItems.pop_back();
  ReleaseSlot(*item);
  // The items below keep their cells; only a dropped item below shifts them.
  if (dropped) ReArrange();
  OnGetResourceEvent.Invoke(item);
  return item;
}

bool StackPlace::IsResourceTypeAvailable(const ResourceItem* resourceItem,
                                         int32_t needAmount) const {
  // A need of zero or less is met even by an empty pile or a null kind, which is why this test
  // precedes the null check.
  if (needAmount <= 0) return true;
  if (!resourceItem) return false;
  int32_t count = 0;
  for (const engine::Ref<ResourceItem>& ref : stackedItems) {
    const ResourceItem* item = ref.Get();
    // Being const, this method cannot purge, so it skips destroyed entries itself; it stops
    // counting as soon as the need is met.
    if (item && SameKind(*item, *resourceItem) && ++count >= needAmount) return true;
  }
  return false;
}

void StackPlace::ChangeCapacity(int32_t newCapacity) {
  maxCapacity = newCapacity;
}

// Gives the item at list position i the cell i. An item keeps the slot it has; one without a slot,
// such as a newcomer whose former pile released it, draws one from the pool.
void StackPlace::ReArrange() {
  for (size_t i = 0; i < stackedItems.size(); ++i) {
    ResourceItem* item = stackedItems[i].Get();
    Stackable* stackable = item ? item->GetComponent<Stackable>() : nullptr;
    if (!stackable) continue;
    StackTransform* slot = stackable->TargetStackTransform().Get();
    if (!slot) {
      slot = TakeFreeSlot();
      stackable->SetTargetStackTransform(slot);
    }
    slot->SetStackAndCellIndex(*this, static_cast<int32_t>(i));
  }
}

StackTransform* StackPlace::TakeFreeSlot() {
  // A destroyed slot in the pool is someone else's fault; pass over it.
  while (!freeStackTransforms.empty() && !freeStackTransforms.front()) {
    freeStackTransforms.erase(freeStackTransforms.begin());
  }
  if (freeStackTransforms.empty()) {
    engine::GameObject* slotObject =
        world().CreateGameObject("slot_" + std::to_string(slotsCreated_++), &transform());
    // Room in the pool for every slot there is, so that returning slots never allocates.
    const size_t slots = static_cast<size_t>(slotsCreated_);
    // Grows at least twofold rather than by one: when a fifth slot is made with a pool capacity of
    // 4, the reserve asks for max(5, 8) = 8.
    if (freeStackTransforms.capacity() < slots)
      freeStackTransforms.reserve(std::max(slots, 2 * freeStackTransforms.capacity()));
    freeStackTransforms.push_back(slotObject->AddComponent<StackTransform>());
  }
  StackTransform* slot = freeStackTransforms.front().Get();
  freeStackTransforms.erase(freeStackTransforms.begin());
  return slot;
}

void StackPlace::ReleaseSlot(ResourceItem& item) {
  Stackable* stackable = item.GetComponent<Stackable>();
  StackTransform* slot = stackable ? stackable->TargetStackTransform().Get() : nullptr;
  if (stackable) stackable->SetTargetStackTransform(nullptr);
  // Only a slot parented to this pile goes straight back to the pool. The item's target is already
  // cleared by then, so its next pile will assign a slot of its own.
  if (slot && slot->transform().parent() == &transform()) {
    freeStackTransforms.push_back(slot);
  } else {
    ReclaimOrphanSlots();  // the marker or its slot went missing or was changed while stacked
  }
}

bool StackPlace::Contains(const ResourceItem& item) const {
  for (const engine::Ref<ResourceItem>& ref : stackedItems) {
    if (ref.Id() == item.Id()) return true;
  }
  return false;
}

bool StackPlace::DropDestroyedItems() {
  const size_t dropped =
      std::erase_if(stackedItems, [](const engine::Ref<ResourceItem>& ref) { return !ref; });
  if (dropped == 0) return false;
  engine::log::Warning("stacking: StackPlace '{0}' dropped {1} destroyed item(s) still stacked",
                       Name(), dropped);
  ReclaimOrphanSlots();
  return true;
}

// Recovers slots whose item can no longer name them, for example because it was destroyed. It
// scans the pile's children and pools the slots that belong to this grid, are not pooled yet and
// are not the target of a stacked item. Pooling one twice would later hand the same slot to two
// items.
void StackPlace::ReclaimOrphanSlots() {
  auto inPool = [this](const StackTransform* slot) {
    for (const auto& ref : freeStackTransforms)
      if (ref.Id() == slot->Id()) return true;
    return false;
  };
  auto held = [this](const StackTransform* slot) {
    for (const engine::Ref<ResourceItem>& ref : stackedItems) {
      const ResourceItem* item = ref.Get();
      if (item && SlotOf(*item) == slot) return true;
    }
    return false;
  };
  for (int c = 0; c < transform().childCount(); ++c) {
    StackTransform* slot = transform().GetChild(c)->GetComponent<StackTransform>();
    if (!slot || slot->_stackGrid.Id() != Id() || inPool(slot) || held(slot)) continue;
    freeStackTransforms.push_back(slot);
  }
}
