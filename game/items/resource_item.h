#pragma once
// One physical resource piece: a brick, a stone, a log, a wooden plank or a bundle of cash.
// Its kind is `resourceName`; two items are of the same kind exactly when these strings are
// equal. Every item's object also carries a Stackable marker naming its slot.
//
// An item is a state machine over its three states (components on its own object): drop
// (thrown out by physics, picked up by a pile after a delay), collect (flies to its Stackable
// target and sits there) and unload (unused). Items are copies of templates (Create), never
// pooled; the station that consumes an item destroys it.
//
// Physics layers of an item (GameLayers; the matrix is the layer asset's):
//   kItemLayer (9)    the item's solid body: meets the ground (0), not the vehicle (8) nor
//                     other items
//   kPickupLayer (10) the pickup trigger (`resourceCollider`): meets only the vehicle's layer
//                     (8), where the pile's collider (carrying the StackPlace) must be.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/items/game_layers.h"
#include "game/items/resource_stat.h"
#include "game/items/resource_stat_collect.h"
#include "game/items/resource_stat_drop.h"
#include "game/items/resource_stat_unload.h"
#include "game/items/splash_object_helper.h"
#include "game/items/splash_object_movemenet.h"
#include "game/lib/fsm/state_machine.h"
#include "game/lib/inventory/inventory_item.h"

class ResourceKind;

class ResourceItem : public Korvale::FSM::StateMachine<ResourceStat>,
                     public Korvale::Inventory::IInventoryItem {
  BH_OBJECT(ResourceItem, Korvale::FSM::StateMachine<ResourceStat>)

  static constexpr int kGroundLayer = GameLayers::kGround;
  static constexpr int kVehicleLayer = GameLayers::kVehicle;
  static constexpr int kItemLayer = GameLayers::kItems;
  static constexpr int kPickupLayer = GameLayers::kPickup;

  // Designer inputs, in declaration order.
  /// The kind: an enumerator name of ResourceItemNameEnum ("brick", "stone", …).
  std::string resourceName;
  /// Name of the kind's icon picture ("icon_<resourceName>"), registered from `kind` when the
  /// catalogue loads.
  std::string resourceIcon;
  engine::Ref<ResourceStat_Collect> resourceStat_Collect;
  engine::Ref<ResourceStat_Drop> resourceStat_Drop;
  engine::Ref<ResourceStat_Unload> resourceStat_Unload;
  /// The arc mover that carries the item in the collect state.
  engine::Ref<SplashObjectMovemenet> splashObjectMovemenet;
  /// Scale and spin effects along the arc.
  engine::Ref<SplashObjectHelper> splashObjectHelper;
  /// The item's physics body.
  engine::Ref<engine::Rigidbody> objectRigidBody;
  /// The pickup trigger volume; only the states switch it on and off.
  engine::Ref<engine::Collider> resourceCollider;
  /// The kind's facts (icon, colour, selling); the catalogue requires it of its templates.
  engine::Ref<ResourceKind> kind;

  const std::string& ItemName() const override { return resourceName; }

  /// Called on a template item: a copy under `parent` (the active scene's root when null) at
  /// world position `startPos`, whose drop state is entered before its first frame. Callers
  /// may adjust the copy's drop state until then (isDropAgainstPlayer, RandomRotation).
  /// Null, with an error line, when the copy cannot be made.
  ResourceItem* Create(engine::Transform* parent, const engine::Vector3& startPos) const;
};
