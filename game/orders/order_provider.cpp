#include "game/orders/order_provider.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/stacking/stack_place.h"

BH_REFLECT(OrderProvider) {
  return engine::TypeBuilder<OrderProvider>("OrderProvider")
      .Field<&OrderProvider::cashResourceItem>("cashResourceItem")
      .Field<&OrderProvider::resourceInventory>("resourceInventory")
      .Build();
}

namespace {

StackPlace* PileOf(const engine::Collider* collider) {
  return collider ? collider->gameObject().GetComponent<StackPlace>() : nullptr;
}

}  // namespace

void OrderProvider::Awake() {
  // An unset inventory is logged as an error even when the search below then finds one.
  if (resourceInventory) return;
  const engine::Transform* parent = transform().parent();
  engine::log::Error("ERROR: orderProvider  resourceInventory is NULL  objectName: {0}",
                     parent ? parent->gameObject().Name() : std::string());
  resourceInventory = world().FindObjectOfType<ResourceInventory>();
}

bool OrderProvider::IsCash(const ResourceItem& resourceItem) const {
  const ResourceItem* cash = cashResourceItem.Get();
  // Compared by resource name, not by address, so another template with the cash name is paid from
  // the inventory as well.
  return cash && cash->resourceName == resourceItem.resourceName;
}

bool OrderProvider::IsResourceAvailable(const engine::Collider* collider,
                                        const ResourceItem* resourceItem, int32_t count) const {
  if (resourceItem == nullptr) return false;
  if (IsCash(*resourceItem)) {
    const ResourceInventory* inventory = resourceInventory.Get();
    return inventory && inventory->GetItemAmount(resourceItem) >= count;
  }
  const StackPlace* pile = PileOf(collider);
  return pile && pile->IsResourceTypeAvailable(resourceItem, count);
}

void OrderProvider::DropResource(const engine::Collider* collider, ResourceItem* resourceItem,
                                 Korvale::Stacking::StackTransform* destinationStackTransfrom,
                                 int32_t decreaseAmount) {
  if (resourceItem == nullptr) return;
  if (IsCash(*resourceItem)) {
    ResourceInventory* inventory = resourceInventory.Get();
    const engine::Vector3 from =
        collider ? collider->transform().position() : transform().position();
    // One visible item and one unit off the inventory per turn: an amount of 5 makes five items
    // and five removals. If Create gives no item, the flight is skipped but the unit is still
    // paid.
    for (int32_t i = 0; i < decreaseAmount; ++i) {
      if (ResourceItem* cash = resourceItem->Create(&transform(), from))
        Fly(*cash, destinationStackTransfrom);
      if (inventory) inventory->Remove(cashResourceItem.Get(), 1);
    }
    return;
  }
  StackPlace* pile = PileOf(collider);
  if (pile == nullptr) return;
  for (int32_t i = 0; i < decreaseAmount; ++i) {
    // The template only names the kind; GetFromStack takes the topmost item of it.
    ResourceItem* item = pile->GetFromStack(resourceItem);
    // Ends early when the pile has no more of the kind: asked for 3 with 2 on the pile, two items
    // leave.
    if (item == nullptr) return;
    Fly(*item, destinationStackTransfrom);
  }
}

void OrderProvider::Fly(ResourceItem& item, Korvale::Stacking::StackTransform* slot) {
  ResourceStat_Collect* collect = item.resourceStat_Collect.Get();
  if (collect == nullptr || slot == nullptr) {  // nowhere to fly: the item is used up here
    world().Destroy(&item.gameObject());
    return;
  }
  collect->SetStackable(slot);
  // A one-pointer capture fits the delegate's inline storage: no allocation per item.
  collect->AddToEndEvent(engine::Delegate<ResourceItem*>::Owned(
      this, [this](ResourceItem* arrived) { EndCollectionAction(arrived); }));
  // Done last, so that the slot and the end listener are set before the collect state takes over.
  item.ChangeState(item.resourceStat_Collect);
}

void OrderProvider::EndCollectionAction(ResourceItem* item) {
  if (!item) return;
  // The item has just become a child of the panel's element, inside its canvas, and the
  // destruction waits for the frame's end: switched off now, it is never part of the UI that
  // this frame lays out and draws.
  item->gameObject().SetActive(false);
  world().Destroy(&item->gameObject());
}
