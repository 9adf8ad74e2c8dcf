#pragma once
// Mover: the moving primitives of walking characters and their ground and slope tests. A
// base for movers (CharacterMover, PlayerMover); every primitive is a virtual a subclass may
// replace (bring the others back with `using Mover::Move;`).
//
// Primitives: by placement (add a motion to a Transform, or step toward a destination), by a
// rigid body's velocity (horizontal velocity, the body's vertical velocity kept, bent along
// the ground's incline), by the capsule CharacterController (gravity while off the ground),
// and by a NavMeshAgent (the agent walks; or, protected, the agent only steers and the mover
// moves the object or its capsule toward the agent's next corner).
//
// Ground test: a ray from 0.3 above the object straight down, as long as the distance to
// `groundReferencePoint` plus 0.4, on `groundLayer`. Slope test (with the rigid-body move
// only): a second ray from 0.5 above, 100 long, on all layers but the mover's own
// (kDefaultRaycastLayers): ground tilted more than 3 degrees sets IsOnSlope.
// Angles: RotateTo takes radians, DirReached degrees.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {
class CharacterController;
class NavMeshAgent;
class Rigidbody;
}  // namespace engine

namespace Korvale::Movement {

class Mover : public engine::Component {
  BH_OBJECT(Mover, engine::Component)

  /// The layers a slope ray sees: every layer but 2, where a mover keeps its own colliders so
  /// that rays from inside it do not find it.
  static constexpr uint32_t kDefaultRaycastLayers = engine::kAllLayers & ~(1u << 2);

  /// A point at the character's feet; its distance sets the length of the ground ray.
  engine::Ref<engine::Transform> groundReferencePoint;
  /// The layers that count as ground.
  engine::LayerMask groundLayer;
  /// Turning ignores the vertical part of the target direction.
  bool freezAxisY = true;

  /// Result of the last slope test.
  bool IsOnSlope() const { return isOnSlope_; }
  /// Ground under the feet now (a ray cast, see above).
  bool IsGrounded() const;

  /// Adds `motion` (world units) to the node's world position.
  virtual void Move(engine::Transform& movingBody, const engine::Vector3& motion);
  /// Sets the body's velocity to (velocity.x, its own vertical velocity, velocity.z), bent
  /// along the ground's incline. Units per second.
  virtual void Move(engine::Rigidbody& rigidbody, const engine::Vector3& velocity);
  /// Steps toward `destination` by at most `maxDistanceDelta` (move-towards; a negative
  /// value steps away), through Move(movingBody, step).
  virtual void Move(engine::Transform& movingBody, const engine::Vector3& destination,
                    float maxDistanceDelta);
  /// The same step measured from the body's position, through Move(rigidbody, step): the step
  /// becomes the body's horizontal velocity.
  virtual void Move(engine::Rigidbody& rigidbody, const engine::Vector3& destination,
                    float maxDistanceDelta);
  /// Lets the agent walk its object to `destination` (switching its position and rotation
  /// driving on when they are off).
  virtual void Move(engine::NavMeshAgent& agent, const engine::Vector3& destination);
  /// Turns the node's forward toward `direction` (flattened when freezAxisY) by at most
  /// `maxAngleDelta` radians.
  virtual void RotateTo(engine::Transform& rotatingBody, const engine::Vector3& direction,
                        float maxAngleDelta);

  /// The node is within `stoppingDst` of `destPos`.
  bool PosReached(const engine::Transform& movingBody, const engine::Vector3& destPos,
                  float stoppingDst) const;
  /// The node's forward is within `stoppingAngle` degrees of `destDir` (a zero vector: 0).
  bool DirReached(const engine::Transform& rotatingBody, const engine::Vector3& destDir,
                  float stoppingAngle) const;

 protected:
  /// The agent plans and steers; the object moves by `maxDistanceDelta` toward the agent's
  /// next corner and the agent's own object turns by up to `maxAngleData` radians toward it.
  /// movingBody takes the motion; rotatingBody takes no part.
  virtual void Move(engine::NavMeshAgent& agent, engine::Transform& movingBody,
                    engine::Transform& rotatingBody, const engine::Vector3& destPos,
                    float maxDistanceDelta, float maxAngleData);
  /// As above, moving the capsule instead (with `gravityDelta` as the vertical motion while
  /// it is off the ground); movingBody and rotatingBody take no part.
  virtual void Move(engine::CharacterController& characterController, engine::NavMeshAgent& agent,
                    engine::Transform& movingBody, engine::Transform& rotatingBody,
                    const engine::Vector3& destPos, float gravityDelta, float maxDistanceDelta,
                    float maxAngleData);
  /// Moves the capsule by (motion.x, grounded ? motion.y : gravityDelta, motion.z), grounded
  /// being the capsule's own flag.
  virtual void Move(engine::CharacterController& characterController, const engine::Vector3& motion,
                    float gravityDelta);

 private:
  engine::Vector3 FixMotionBySlope(const engine::Vector3& motionVec);
  /// Steps 1 to 3 of agent steering: the unit direction to the agent's next corner.
  engine::Vector3 SteerAgent(engine::NavMeshAgent& agent, const engine::Vector3& destPos);

  bool isOnSlope_ = false;
  mutable bool referenceMissingLogged_ = false;
};

/// Vector rotate-towards: `current` turned toward `target` by at most `maxRadiansDelta` and
/// its length moved toward the target's by at most `maxMagnitudeDelta`.
engine::Vector3 RotateTowards(const engine::Vector3& current, const engine::Vector3& target,
                              float maxRadiansDelta, float maxMagnitudeDelta);

}  // namespace Korvale::Movement
