#pragma once
// ResourceStat_Collect: the item flies along an arc to its Stackable target (a pile's slot or
// a fixed point), scaling and spinning on the way, and then sits there as the target's child.
// The item stays in this state after arrival; every later transfer enters it again, which
// restarts the flight from where the item is.
//
// Senders set the target first (SetStackable, or the pile's AddToStack), then ChangeState to
// this state; the end listener (AddToEndEvent) is read only at arrival, so it may be set right
// before or right after the state change.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "game/items/resource_stat.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/lib/stacking/stackable.h"

class ResourceStat_Collect : public ResourceStat {
  BH_OBJECT(ResourceStat_Collect, ResourceStat)

  /// Default height of the arc's control point above the chord's midpoint, units.
  static constexpr float kDefaultMaxHeight = 9;

  // Fields, in declaration order.
  /// The object the item flies to: the Stackable target's object, taken on entry.
  engine::Ref<engine::Transform> destinationTransform;
  /// Designer input: reset the item's local rotation on arrival (it sits square in its slot).
  bool isOrderlyTransfrom = false;
  /// Designer input: flight duration, seconds (above 0).
  float collectTime = 0;
  /// Designer input: the item's own marker; its TargetStackTransform is the destination.
  engine::Ref<Korvale::Stacking::Stackable> stackable;
  /// Height of the arc's control point.
  float maxHeight = kDefaultMaxHeight;
  /// Called once when a flight ends, with the item, and cleared; none when empty. One
  /// listener at a time (AddToEndEvent replaces it); skipped when its owner was destroyed.
  engine::Delegate<ResourceItem*> OnEndEvent;
  /// Designer input: the item's own spin speed during a flight, degrees per second.
  float rotationSpeedMax = 0;
  /// The current spin, degrees per second about the item's local axes.
  engine::Vector3 rotateVec{0, 0, 0};

  /// Sets the destination: `stackable`'s TargetStackTransform.
  void SetStackable(engine::Ref<Korvale::Stacking::StackTransform> targetStackable);
  /// Replaces the end listener (there is never more than one).
  void AddToEndEvent(engine::Delegate<ResourceItem*> listener);

  /// Arrival (the arc's end action): snap into the destination at zero offset, stop spinning,
  /// square up when orderly, switch the arc effects off, then clear and call the end listener.
  void OnFlightEnd();
  /// Puts the item at its Stackable target at once, as a finished flight leaves it (no longer
  /// moved by physics nor collectable, the target's child at zero offset, effects off), without
  /// a flight and without calling the end listener. The machine's state is the caller's.
  /// False, with an error line, when there is no target.
  bool Seat();

 protected:
  void OnEnter() override;
  /// Spin about the item's own axes by rotateVec × frame time.
  void OnUpdate() override;
};
