#pragma once
// PhysicsSync: the two-way sync between Transforms and component fields and Bullet. Before a
// step (SyncIn) the bodies the registry listed as changed take their settings and any
// Transform change (kinematic bodies follow their Transform, others are teleported), waiting
// velocity changes apply, and listed loose colliders and triggers, and all controllers, follow
// their Transforms; scale and size changes reach the shapes. After a step (SyncOut)
// dynamic bodies that moved write their placement back to their Transforms and triggers follow.
// Root objects are read through their local values, so a step computes no matrices for them.
// Private to the physics module.
#include <cstdint>
#include <vector>

#include "engine/physics/physics_state.h"

namespace engine {

class BulletWorld;
class PhysicsBuilder;
class PhysicsRegistry;

class PhysicsSync {
 public:
  PhysicsSync(BulletWorld& bullet, PhysicsBuilder& builder, PhysicsRegistry& registry,
              const uint64_t& pass)
      : bullet_(bullet), builder_(builder), registry_(registry), pass_(pass) {}

  void SyncIn();
  void SyncOut();

  /// Notes that `state` has a velocity change (AddForce) for the next step.
  void QueueVelocityChange(RigidbodyState& state);
  /// Forgets a body that leaves.
  void Forget(RigidbodyState& state);

 private:
  void SyncCollider(ColliderBody& cb, bool shapeChecks);
  void UpdateChildPlacement(ColliderBody& cb);
  void SyncBodyIn(RigidbodyState& s);
  /// Writes a moved dynamic body's placement to its Transform; false when it did not move.
  bool WriteBack(RigidbodyState& s);

  BulletWorld& bullet_;
  PhysicsBuilder& builder_;
  PhysicsRegistry& registry_;
  const uint64_t& pass_;
  std::vector<RigidbodyState*> forced_;  // bodies with a velocity change waiting
  std::vector<RigidbodyState*> parented_;
};

}  // namespace engine
