#pragma once
// Rigidbody: moves its object (and the colliders on it and its children) by physics.
// The Transform and the body stay in sync both ways: a Transform change made by game code is
// taken over before the next step; after the step the body's placement is written back.
// The body's centre of mass is the volume-weighted middle of its solid colliders; velocity is
// that point's velocity. Settings may be changed at any time (setters); they apply at the next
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

  // Settings: read anywhere, changed through the setters, which tell the physics.
  float mass() const { return mass_; }
  float drag() const { return drag_; }
  float angularDrag() const { return angularDrag_; }
  bool useGravity() const { return useGravity_; }
  /// Kinematic bodies are moved only by their Transform and are not pushed by physics.
  bool isKinematic() const { return isKinematic_; }
  bool freezeRotationX() const { return freezeRotationX_; }
  bool freezeRotationY() const { return freezeRotationY_; }
  bool freezeRotationZ() const { return freezeRotationZ_; }
  /// Largest speed at which the solver pushes the body out of overlaps, units per second.
  float maxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
  void SetMass(float kilograms) { Set(mass_, kilograms); }
  void SetDrag(float perSecond) { Set(drag_, perSecond); }
  void SetAngularDrag(float perSecond) { Set(angularDrag_, perSecond); }
  void SetUseGravity(bool on) { Set(useGravity_, on); }
  void SetIsKinematic(bool on) { Set(isKinematic_, on); }
  void SetFreezeRotation(bool x, bool y, bool z);
  void SetMaxDepenetrationVelocity(float v) { Set(maxDepenetrationVelocity_, v); }

  /// Units per second.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  /// Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  /// A velocity change applied at the next step.
  void AddForce(const Vector3& force);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnValidate() override { SettingsChanged(); }

  RigidbodyState* state = nullptr;  // owned by the physics module

 private:
  friend class PhysicsRegistry;
  template <class V>
  void Set(V& field, V value) {
    if (field == value) return;
    field = value;
    SettingsChanged();
  }
  /// Has a registered body take the settings at the next step.
  void SettingsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
  float maxDepenetrationVelocity_ = 1e10f;
  // Kept while no body is registered.
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
