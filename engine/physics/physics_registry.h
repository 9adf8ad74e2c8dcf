#pragma once
// PhysicsRegistry: the registered colliders, bodies and controllers of one World's physics, in
// registration order, and who moves with whom. A collider moves with the nearest registered
// Rigidbody on its object or an ancestor, decided when either comes on or goes off; a solid one
// becomes part of that body's shape, a trigger follows it. Registration numbers are unique and
// never reused; they order every list and the trigger reports. Lists keep holes (null) where
// something left until Compact, which the step calls first. Private to the physics module.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/physics_state.h"

namespace engine {

class BulletWorld;
class LayerMatrix;
class PhysicsBuilder;
class PhysicsSystem;

class PhysicsRegistry {
 public:
  PhysicsRegistry(PhysicsSystem& system, BulletWorld& bullet, const LayerMatrix& layers,
                  PhysicsBuilder& builder)
      : system_(system), bullet_(bullet), layers_(layers), builder_(builder) {}
  /// Lets go of every component and takes everything out of the world.
  ~PhysicsRegistry();
  PhysicsRegistry(const PhysicsRegistry&) = delete;
  PhysicsRegistry& operator=(const PhysicsRegistry&) = delete;

  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(CharacterController& controller);
  void Unregister(CharacterController& controller);
  /// Takes a collider out (no leave report); its body is rebuilt without it.
  void DropCollider(ColliderBody& cb);

  /// Closes the holes left by leaving components, if any.
  void Compact();
  /// After a collision-matrix change: every proxy's layers and masks, and new broadphase pairs.
  void RefreshAllProxies();

  /// Triggers whose Transform changed since the list was last cleared (may repeat; holes are
  /// null). Loose colliders are told of Transform changes through the Transform's change hook.
  const std::vector<ColliderBody*>& movedTriggers() const { return movedTriggers_; }
  void ClearMovedTriggers() { movedTriggers_.clear(); }
  /// What the next step syncs, in the order it changed (holes are null): bodies and loose
  /// colliders that are new or whose Transform changed (their change hook), or whose fields
  /// changed (the components' setters); a solid collider on its body's own object lists its
  /// body. Everything else costs the step nothing.
  void MarkChanged(RigidbodyState& body);
  void MarkChanged(ColliderBody& collider);
  const std::vector<RigidbodyState*>& changedBodies() const { return changedBodies_; }
  const std::vector<ColliderBody*>& changedColliders() const { return changedColliders_; }
  void ClearChanged();
  std::vector<std::unique_ptr<RigidbodyState>>& bodies() { return bodies_; }
  const std::vector<std::unique_ptr<ControllerState>>& controllers() const { return controllers_; }

 private:
  uint64_t NextOrder() { return nextOrder_++; }
  void Attach(ColliderBody& cb, RigidbodyState* body);
  RigidbodyState* NearestBody(const Collider& c, const RigidbodyState* skip) const;
  /// Makes the collider synced on its own (loose) or with its body, as its place asks.
  void Relist(ColliderBody& cb);
  /// Joins or leaves the watchers told of `t`'s changes; joining lists it for the next step.
  void Hook(TransformWatcher& w, Transform& t);
  void Unhook(TransformWatcher& w, Transform& t);
  void Unlist(TransformWatcher& w);
  static void TransformChanged(void* token);

  PhysicsSystem& system_;
  BulletWorld& bullet_;
  const LayerMatrix& layers_;
  PhysicsBuilder& builder_;

  // Registered components (owned; holes are closed at the next step).
  std::vector<std::unique_ptr<ColliderBody>> colliders_;
  std::vector<ColliderBody*> movedTriggers_;
  std::vector<RigidbodyState*> changedBodies_;
  std::vector<ColliderBody*> changedColliders_;
  std::vector<std::unique_ptr<RigidbodyState>> bodies_;
  std::vector<std::unique_ptr<ControllerState>> controllers_;
  bool holes_ = false;
  uint64_t nextOrder_ = 1;
};

}  // namespace engine
