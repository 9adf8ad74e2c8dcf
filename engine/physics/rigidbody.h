#pragma once
// Rigidbody: moves its object (and the colliders on it and its children) by physics.
// The Transform and the body stay in sync both ways: a Transform change made by game code is
// taken over before the next step; after the step the body's placement is written back.
// The body's centre of mass is the volume-weighted middle of its solid colliders; velocity is
// that point's velocity. Settings fields may be changed at any time; they apply at the next
// step. Without a registered body (switched off, inactive object) velocities are kept here and
// handed to the body when it comes on.
//
// Units and mapping to Bullet: mass in kilograms (must be above 0; a wrong value is logged
// and 1 is used); drag and angularDrag per second, as Bullet damping 1 − e^(−drag);
// freezeRotation* lock rotation about the world axes (Bullet's angular factor).
// maxDepenetrationVelocity caps the speed at which the solver separates overlapping bodies:
// it clamps the split-impulse push of every contact of this body. Overlaps shallower than
// 4 cm are resolved inside the velocity solve at about 0.2 × depth / step and are not clamped.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {

struct RigidbodyState;  // the physics module's private state

class Rigidbody : public Component {
  BH_OBJECT(Rigidbody, Component)
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Kinematic bodies are moved only by their Transform and are not pushed by physics.
  bool isKinematic = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  /// Largest speed at which the solver pushes the body out of overlaps, units per second.
  float maxDepenetrationVelocity = 1e10f;

  /// Units per second.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  /// Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  void SetUseGravity(bool on) { useGravity = on; }
  void SetIsKinematic(bool on) { isKinematic = on; }
  void SetFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
  }
  void SetMaxDepenetrationVelocity(float v) { maxDepenetrationVelocity = v; }
  /// A velocity change applied at the next step.
  void AddForce(const Vector3& force);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  RigidbodyState* state = nullptr;  // owned by the physics module

 private:
  friend class PhysicsRegistry;
  // Kept while no body is registered.
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
