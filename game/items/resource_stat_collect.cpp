/*
 * Brings an item to its target slot and leaves it parented there, either by an arc flight or at
 * once. For a flight, the target and the end listener are set first; OnEnter then takes the item
 * from physics, starts the mover and picks a random spin, OnUpdate applies the spin, and
 * OnFlightEnd attaches the item and calls the listener. Seat gives the same resting place without
 * a flight or a listener call. The steps share rotateVec, where zero means no spin.
 */
#include "game/items/resource_stat_collect.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/items/resource_item.h"
#include "game/items/splash_object_helper.h"
#include "game/items/splash_object_movemenet.h"

using engine::Vector3;
using Korvale::Stacking::StackTransform;

// Call this before the state is entered, since OnEnter reads the target once. Without a marker
// nothing is stored, and OnEnter reports the missing marker.
void ResourceStat_Collect::SetStackable(engine::Ref<StackTransform> targetStackable) {
  if (Korvale::Stacking::Stackable* marker = stackable.Get())
    marker->SetTargetStackTransform(targetStackable);
}

// There is one listener slot: a second call replaces the first. The listener serves one flight, as
// OnFlightEnd empties the slot.
void ResourceStat_Collect::AddToEndEvent(engine::Delegate<ResourceItem*> listener) {
  OnEndEvent = std::move(listener);
}

void ResourceStat_Collect::OnEnter() {
  ResourceItem* item = resourceItem.Get();
  if (!item) return;
  const Korvale::Stacking::Stackable* marker = stackable.Get();
  const StackTransform* target = marker ? marker->TargetStackTransform().Get() : nullptr;
  SplashObjectMovemenet* mover = item->splashObjectMovemenet.Get();
  // Tested before anything is changed: on failure the body and trigger stay as they were, and the
  // end listener is kept but not called.
  if (!target || !mover) {
    engine::log::Error("items: {0}: ResourceStat_Collect needs {1}; the item does not fly", Name(),
                       !marker   ? "ResourceStat_Collect.stackable"
                       : !target ? "a TargetStackTransform on ResourceStat_Collect.stackable"
                                 : "ResourceItem.splashObjectMovemenet");
    return;
  }

  // No longer moved by physics and no longer collectable.
  if (engine::Rigidbody* body = item->objectRigidBody.Get()) body->SetIsKinematic(true);
  if (engine::Collider* trigger = item->resourceCollider.Get()) trigger->SetEnabled(false);

  // The arc follows the destination every frame.
  destinationTransform = &target->transform();
  // The mover reports arrival through OnFlightEnd, the only place here that calls the end
  // listener.
  mover->StartData(engine::Delegate<>::Bind(this, &ResourceStat_Collect::OnFlightEnd),
                   item->transform(), target->transform(), maxHeight, collectTime);

  // Scale and spin along the arc, no height effect.
  if (SplashObjectHelper* helper = item->splashObjectHelper.Get())
    helper->ChangeAutomaticAdding(false, true, true, false);

  // Own spin: i, j, k, m each from {−1, 0}; m = 0 (half the flights) means none.
  const float i = static_cast<float>(engine::Random::Range(-1, 1));
  const float j = static_cast<float>(engine::Random::Range(-1, 1));
  const float k = static_cast<float>(engine::Random::Range(-1, 1));
  const float m = static_cast<float>(engine::Random::Range(-1, 1));
  // The minus signs of the axis and of m cancel, so no component of the spin is negative: i, j, k
  // = -1, 0, -1 with m = -1 gives about (0.71, 0, 0.71) times rotationSpeedMax.
  rotateVec = engine::math::Normalize(Vector3{i, j, k}) * rotationSpeedMax * m;
}

// Scaling by deltaTime keeps the spin's speed independent of the frame rate.
void ResourceStat_Collect::OnUpdate() {
  if (rotateVec == engine::math::kZero) return;  // resting items cost nothing
  if (ResourceItem* item = resourceItem.Get())
    item->transform().Rotate(rotateVec * world().time().deltaTime);
}

void ResourceStat_Collect::OnFlightEnd() {
  ResourceItem* item = resourceItem.Get();
  if (!item) return;
  engine::Transform& own = item->transform();
  if (engine::Transform* destination = destinationTransform.Get()) {
    own.SetParent(destination, true);
    // Local to the slot, so it must follow SetParent; it puts the item exactly on the slot's
    // origin.
    own.SetLocalPosition(engine::math::kZero);
  } else {
    engine::log::Error(
        "items: {0}: ResourceStat_Collect.destinationTransform was destroyed during the flight; "
        "the item stays where it is",
        Name());
  }
  // Without this, OnUpdate would go on turning the item after it has landed.
  rotateVec = engine::math::kZero;
  // When the flag is off, the item keeps the angle at which the spin left it.
  if (isOrderlyTransfrom) own.SetLocalEulerAngles(engine::math::kZero);
  // Effects off before the listener runs: a listener that sends the item on keeps the effects
  // and the end listener of the new flight.
  if (SplashObjectHelper* helper = item->splashObjectHelper.Get())
    helper->ChangeAutomaticAdding(false, false, false, false);
  // Cleared before the call, so a listener may set the next flight's listener.
  const engine::Delegate<ResourceItem*> listener = std::exchange(OnEndEvent, {});
  // Runs last because the listener may send the item on; work done after it could disturb the new
  // flight.
  if (listener.Alive()) listener(item);
}

// Puts the item straight into its slot, in the condition a finished flight would leave it. A
// listener set earlier is neither called nor cleared.
bool ResourceStat_Collect::Seat() {
  // Looked up here: an item made during another component's Start is not awake yet.
  ResourceItem* item = GetComponent<ResourceItem>();
  const Korvale::Stacking::Stackable* marker = stackable.Get();
  StackTransform* target = marker ? marker->TargetStackTransform().Get() : nullptr;
  // Checked before any change, so a false result leaves the item as it was.
  if (!item || !target) {
    engine::log::Error("items: {0}: ResourceStat_Collect cannot seat the item: it has no {1}",
                       Name(), !item ? "ResourceItem" : "target slot");
    return false;
  }
  // As in OnEnter, physics must not move a seated item, and its pickup trigger must not fire.
  if (engine::Rigidbody* body = item->objectRigidBody.Get()) body->SetIsKinematic(true);
  if (engine::Collider* trigger = item->resourceCollider.Get()) trigger->SetEnabled(false);
  destinationTransform = &target->transform();
  engine::Transform& own = item->transform();
  own.SetParent(&target->transform(), false);
  own.SetLocalPosition(engine::math::kZero);
  if (isOrderlyTransfrom) own.SetLocalEulerAngles(engine::math::kZero);
  // Drops a spin left from an earlier flight, which OnUpdate would otherwise keep applying.
  rotateVec = engine::math::kZero;
  if (SplashObjectHelper* helper = item->splashObjectHelper.Get())
    helper->ChangeAutomaticAdding(false, false, false, false);
  return true;
}

// destinationTransform and rotateVec are working values: OnEnter and Seat overwrite whatever was
// set through reflection.
BH_REFLECT(ResourceStat_Collect) {
  return engine::TypeBuilder<ResourceStat_Collect>("ResourceStat_Collect")
      .Field<&ResourceStat_Collect::destinationTransform>("destinationTransform")
      .Field<&ResourceStat_Collect::isOrderlyTransfrom>("isOrderlyTransfrom")
      .Field<&ResourceStat_Collect::collectTime>("collectTime")
      .Required<&ResourceStat_Collect::stackable>("stackable")
      .Field<&ResourceStat_Collect::maxHeight>("maxHeight")
      .Field<&ResourceStat_Collect::rotationSpeedMax>("rotationSpeedMax")
      .Field<&ResourceStat_Collect::rotateVec>("rotateVec")
      .Build();
}
