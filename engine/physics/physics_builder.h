#pragma once
// PhysicsBuilder: makes and rebuilds the Bullet objects behind the components: a collider's
// shape and its static or trigger object, a body (shape or compound, centre of mass, mass,
// settings, gravity) and its per-step watch copy, a character controller's capsule. It decides
// nothing about who belongs to whom (PhysicsRegistry does) and reads Transforms only to place
// what it builds. Private to the physics module.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/physics_state.h"

namespace engine {

class BulletWorld;
class LayerMatrix;
class Rigidbody;
class CharacterController;
class PhysicsSystem;

/// The settings fields of a body as they are now.
BodySettings SettingsOf(const Rigidbody& rb);

class PhysicsBuilder {
 public:
  /// `pass` is the trigger pass count (TriggerReports), noted as movedAt on what moves.
  PhysicsBuilder(BulletWorld& bullet, const LayerMatrix& layers, const uint64_t& pass)
      : bullet_(bullet), layers_(layers), pass_(pass) {}

  // Colliders.
  /// The shape of `c` from its fields and its object's scale; false (logged) when there is none.
  bool BuildCollider(ColliderBody& cb, Collider& c);
  /// The static (or trigger) object of a collider, at its Transform, added to the world asleep.
  void MakeStandaloneObject(ColliderBody& cb);
  /// Moves a static or trigger object and its bounds.
  void PlaceStandalone(ColliderBody& cb, const Vector3& position, const Quaternion& rotation);
  /// The pair filter's view of a collider: kind, layers, the body a trigger rides on.
  void RefreshProxyInfo(ColliderBody& cb);

  // Bodies.
  /// A body for `rb` at its Transform with its settings, not yet in the world (no colliders).
  std::unique_ptr<RigidbodyState> MakeBody(Rigidbody& rb, PhysicsSystem& system, uint64_t order);
  /// Rebuilds the shape (single collider or compound), centre of mass, mass and world
  /// membership from `s.solids`, keeping the object's placement; refreshes the watch.
  void RebuildBody(RigidbodyState& s);
  /// Takes changed settings fields over (all when `force`); a kinematic or mass change rebuilds.
  void ApplySettings(RigidbodyState& s, bool force);
  void UpdateMass(RigidbodyState& s);
  /// Places the body's object at (position, rotation), keeping its velocity.
  void Teleport(RigidbodyState& s, const Vector3& position, const Quaternion& rotation);

  // Parking: a body asleep leaves Bullet's per-step work (integration, islands, activation,
  // pairs with the static world and with other parked bodies) and stays in the world as a
  // static object with no mass, so ray casts and triggers see it as before. Its bounds are held
  // kParkMargin wider, so what comes its way is paired with it a step or more ahead, and the
  // dispatcher wakes it when the shapes are about to touch (Wakes). Unpark gives the body back
  // as it was, asleep-then-woken, before anything changes it.
  static constexpr float kParkMargin = 0.5f;
  void Park(RigidbodyState& s);
  void Unpark(RigidbodyState& s) {
    if (s.parked()) Restore(s);
  }
  void UnparkAll(std::vector<std::unique_ptr<RigidbodyState>>& bodies);

  // Gravity.
  Vector3 gravity() const { return gravity_; }
  /// False (logged) for a gravity that is not finite.
  bool SetGravity(const Vector3& g);
  /// After SetGravity: every body takes the new gravity and wakes.
  void ApplyGravityChange(std::vector<std::unique_ptr<RigidbodyState>>& bodies);

  // Character controllers.
  /// A capsule for `cc`, placed and in the world; nullptr (logged) when its fields are wrong.
  std::unique_ptr<ControllerState> MakeController(CharacterController& cc, PhysicsSystem& system,
                                                  uint64_t order);
  /// Follows the controller's Transform and size.
  void PlaceController(ControllerState& s);

 private:
  bool PlacementOf(const ColliderBody& cb, Vector3& position, Quaternion& rotation) const;
  void ApplyGravity(RigidbodyState& s);
  void Restore(RigidbodyState& s);

  BulletWorld& bullet_;
  const LayerMatrix& layers_;
  const uint64_t& pass_;
  Vector3 gravity_{0, -9.81f, 0};
  bool gravityChanged_ = false;
};

}  // namespace engine
