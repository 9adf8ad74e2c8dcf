#pragma once
// A capsule character mover: moves by a vector, sliding along walls and climbing small steps,
// and reports whether it stands on ground.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {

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

 private:
  bool grounded_ = false;
  Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
