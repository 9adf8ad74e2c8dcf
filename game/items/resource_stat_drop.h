#pragma once
// ResourceStat_Drop: the item lies in the world. On entry it is launched by physics (toward
// the player's vehicle, or away from it with isDropAgainstPlayer) and its pickup trigger is
// switched off; after `colliderActiveDelay` seconds the trigger comes on and a pile with room
// entering it takes the item, which then switches to its collect state.
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/tasks/task.h"
#include "game/items/resource_stat.h"
#include "game/shell/trigger_helper.h"

class ResourceStat_Drop : public ResourceStat {
  BH_OBJECT(ResourceStat_Drop, ResourceStat)

  // Designer inputs, in declaration order.
  /// Range (min, max) of the horizontal launch speed, units per second.
  engine::Vector2 velocityPower{0, 0};
  /// Range (min, max) of the vertical launch speed, units per second.
  engine::Vector2 yVelocityPower{0, 0};
  /// Largest spin rate about each world axis, radians per second.
  float angularPowerMax = 0;
  /// Largest random turn of the launch direction about the vertical axis, degrees.
  float dropAngle = 0;
  /// Forwards the contacts of the item's pickup trigger (`resourceCollider`).
  engine::Ref<TriggerHelper> triggerHelper;
  /// Seconds from launch until the item can be picked up.
  float colliderActiveDelay = 0;
  /// False: thrown toward the player's vehicle; true: away from it. Callers may set it
  /// between Create and the item's first frame.
  bool isDropAgainstPlayer = false;

  /// World orientation = Euler (x, y, z), each a whole number of degrees drawn from 0..359.
  void RandomRotation();
  /// The launch: the body becomes physics-driven with the launch velocity and a random spin.
  void VelocityMaker();
  /// The launch velocity for an item at `itemPosition` and the vehicle at `playerPosition`
  /// (draws h, v and θ, in this order, from the shared random source).
  engine::Vector3 LaunchVector(const engine::Vector3& itemPosition,
                               const engine::Vector3& playerPosition) const;

  /// Contact handler of the pickup trigger: a pile (StackPlace on the collider's object) with
  /// room takes the item, which switches to its collect state; a full pile is ignored.
  void OnPickupTriggerEnter(engine::Collider* other);

 protected:
  void OnEnter() override;
  /// Stops a pickup delay still running, so a state left early never switches the trigger on.
  void OnExit() override;

 private:
  /// Trigger off at once; after the delay, listen for contacts, then trigger on.
  engine::Task ColliderActivation();
  void SetPickupTriggerEnabled(bool enabled) const;

  engine::TaskHandle colliderActivation_;
};
