#pragma once
// StackPlace: the capacity-limited pile of resource items (the vehicle's load, factory trays,
// cash piles). It is its own grid: the item at position i of `stackedItems` owns a slot placed
// at cell i. Adds and takes finish their bookkeeping (list, pool, slot placement) before they
// raise their notification, so a listener may add to or take from the same pile from inside it.
//
// Slots are empty child objects of the pile's object ("slot_<n>"), created on demand and never
// destroyed; free ones wait in `freeStackTransforms`, taken from the front, returned at the back.
// The pool has room for every slot made, so once the slots and the item list have reached the
// largest load, adds and takes allocate nothing.
//
// The vehicle's pile object carries the collider that touches items and stations; they find the
// pile with GetComponent<StackPlace>() on the collider's object; lying items find it as their
// ItemCollector.
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/items/item_collector.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stack_layout_grid3d.h"
#include "game/lib/stacking/stack_transform.h"

class StackPlace : public Korvale::Stacking::StackLayout_Grid3D, public ItemCollector {
  BH_OBJECT(StackPlace, Korvale::Stacking::StackLayout_Grid3D)

  /// Most items the pile holds; changed at run time by ChangeCapacity.
  int32_t maxCapacity = 0;
  /// Slots not in use: taken from the front (longest free), returned at the back.
  std::vector<engine::Ref<Korvale::Stacking::StackTransform>> freeStackTransforms;
  /// The stacked items, bottom first; an item's position is its cell index.
  std::vector<engine::Ref<ResourceItem>> stackedItems;

  /// After every successful add, with the added item.
  engine::Event<ResourceItem*> OnAddResourceEvent;
  /// After every successful take: with the kind asked for (GetFromStack) or the removed item
  /// (GetLastItem).
  engine::Event<ResourceItem*> OnGetResourceEvent;

  bool HasCapacity() const { return UsedCapacity() < maxCapacity; }
  bool HasAnyItem() const { return UsedCapacity() > 0; }
  /// Negative when the capacity was lowered below the count.
  int32_t RemainSpace() const { return maxCapacity - UsedCapacity(); }
  int32_t MaxCapacity() const { return maxCapacity; }
  int32_t UsedCapacity() const { return static_cast<int32_t>(stackedItems.size()); }

  /// Appends the item on top and gives it a slot. False, with an error line, when the pile is
  /// full; callers test HasCapacity first.
  bool AddToStack(ResourceItem* resourceItem);
  /// Takes out the highest item of `resourceItem`'s kind (the argument only names the kind);
  /// items above it move down one cell with their slots. Nullptr when the pile holds none.
  ResourceItem* GetFromStack(ResourceItem* resourceItem);
  /// Takes out the top item; the other slots stay where they are. Nullptr when empty.
  ResourceItem* GetLastItem();
  /// True when the pile holds at least `needAmount` items of the argument's kind.
  bool IsResourceTypeAvailable(const ResourceItem* resourceItem, int32_t needAmount) const;
  /// Adds like AddToStack for rebuilding a load that is already counted elsewhere (the
  /// player's stored inventory): add listeners see IsRestoring() true during the call and must
  /// not count the item again.
  bool RestoreToStack(ResourceItem* resourceItem);
  /// True only inside RestoreToStack.
  bool IsRestoring() const { return restoring_; }
  /// A lying item's pickup: adds it when the pile has room (HasCapacity), else does nothing.
  bool TryCollect(ResourceItem& item) override { return HasCapacity() && AddToStack(&item); }
  /// Sets `maxCapacity` only: no item leaves, no slot moves, nothing is raised.
  void ChangeCapacity(int32_t newCapacity);

 private:
  void ReArrange();
  Korvale::Stacking::StackTransform* TakeFreeSlot();
  void ReleaseSlot(ResourceItem& item);
  bool Contains(const ResourceItem& item) const;
  /// Drops destroyed items from the list (a caller's fault) and reclaims their slots.
  /// True when any was dropped; the remaining slots then need re-placing.
  bool DropDestroyedItems();
  void ReclaimOrphanSlots();

  int32_t slotsCreated_ = 0;
  bool restoring_ = false;
};
