#pragma once
// OrderProvider: the order place's access to the player's goods. It answers whether an item
// kind can be taken from the vehicle and makes items leave: resource items come off the
// vehicle's pile (the StackPlace on the entering collider's object), cash is paid out of the
// player's inventory as new cash items made at the vehicle. Every item flies to the given
// panel slot and is destroyed there.
//
// Cash is available for a count only when the inventory holds at least that much, so a part
// taken whole (at-once delivery) is paid in full, never credited beyond what the player has.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/stacking/resource_inventory.h"

class OrderProvider : public engine::Component {
  BH_OBJECT(OrderProvider, engine::Component)

  /// The cash template; a part whose template has its resource name is paid from the cash
  /// count.
  engine::Ref<ResourceItem> cashResourceItem;
  /// The player's inventory holding the cash count; when empty at creation the first one in
  /// the scene is used.
  engine::Ref<ResourceInventory> resourceInventory;

  void Awake() override;

  /// Whether `count` items of the template's kind can leave the player now: cash when the
  /// cash count is at least `count`, anything else when the collider's pile holds that many.
  bool IsResourceAvailable(const engine::Collider* collider, const ResourceItem* resourceItem,
                           int32_t count) const;
  /// Makes `decreaseAmount` items of the template's kind leave the player and fly to
  /// `destinationStackTransfrom`, where they are destroyed.
  void DropResource(const engine::Collider* collider, ResourceItem* resourceItem,
                    Korvale::Stacking::StackTransform* destinationStackTransfrom,
                    int32_t decreaseAmount);
  /// End listener of a flying item: destroys it.
  void EndCollectionAction(ResourceItem* item);

 private:
  bool IsCash(const ResourceItem& resourceItem) const;
  void Fly(ResourceItem& item, Korvale::Stacking::StackTransform* slot);
};
