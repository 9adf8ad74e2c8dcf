#pragma once
// A capsule character mover: moves by a vector, sliding along walls and climbing small steps,
// and reports whether it stands on ground.
//
// Move(motion), in world units: lift by stepOffset (when moving sideways), slide sideways in
// up to four convex sweeps (surfaces steeper than slopeLimit act as walls), come down by the
// lift plus any downward motion. A step that would land on a surface steeper than slopeLimit
// is taken back and the move is redone without lifting. The capsule keeps skinWidth / 2 away
// from what it touches; it is grounded when something lies within skinWidth below it.
// The capsule is upright, centred at TransformPoint(center); radius and height scale with the
// object's lossy scale (radius by the larger of x and z). It collides with solid colliders
// on collisionMask and ignores triggers. Bodies bump into it (as on layer 0): an awake body
// it moves into is pushed out, a sleeping one is not woken. Triggers and ray casts do not see
// it (it is not a Collider).
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {

struct ControllerState;  // the physics module's private state

class CharacterController : public Component {
  BH_OBJECT(CharacterController, Component)
  float radius = 0.5f;
  float height = 2.0f;
  Vector3 center{0, 1, 0};
  float stepOffset = 0.3f;
  /// Steepest walkable slope, degrees.
  float slopeLimit = 45.0f;
  float skinWidth = 0.02f;
  /// Layers the mover collides with.
  LayerMask collisionMask{kAllLayers};

  /// Moves by `motion` (world units) now; returns the distance actually moved.
  float Move(const Vector3& motion);
  /// Touching ground after the last Move.
  bool isGrounded() const { return grounded_; }
  /// Displacement of the last Move divided by the frame time.
  Vector3 velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~CharacterController() override;

  ControllerState* state = nullptr;  // owned by the physics module

 private:
  bool grounded_ = false;
  Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
