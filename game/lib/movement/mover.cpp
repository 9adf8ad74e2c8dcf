/*
 * Moves and turns characters by transform, rigid body, capsule or navigation agent, and tests the
 * ground beneath them. The rigid-body moves pass through FixMotionBySlope, which relies on
 * IsGrounded and records the slope flag. In the steered moves SteerAgent yields a direction, the
 * transform or capsule moves along it, the agent's object turns, and last the new position is
 * handed back to the agent. RotateTowards supplies the limited turn for RotateTo.
 */
#include "game/lib/movement/mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"

using engine::Vector3;
namespace math = engine::math;

namespace Korvale::Movement {

BH_REFLECT(Mover) {
  return engine::TypeBuilder<Mover>("Mover")
      .Field<&Mover::groundReferencePoint>("groundReferencePoint")
      .Field<&Mover::groundLayer>("groundLayer")
      .Field<&Mover::freezAxisY>("freezAxisY")
      .Build();
}

namespace {

constexpr float kGroundRayLift = 0.3f;
constexpr float kGroundRayExtra = 0.4f;
constexpr float kSlopeRayLift = 0.5f;
constexpr float kSlopeRayLength = 100.0f;
constexpr float kSlopeAngle = 3.0f;  // degrees

Vector3 NormalizeOrZero(const Vector3& v) {
  return math::Normalize(v);
}

}  // namespace

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta) {
  const float currentLength = math::Magnitude(current);
  const float targetLength = math::Magnitude(target);
  // A vector of almost no length has no direction to turn from or to, and the divisions below
  // would break down, so the change is purely linear.
  if (currentLength <= math::kNormalizeEpsilon || targetLength <= math::kNormalizeEpsilon)
    return math::MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 from = current / currentLength;
  const Vector3 to = target / targetLength;
  // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN.
  const float dot = std::clamp(math::Dot(from, to), -1.0f, 1.0f);
  const float angle = std::acos(dot);
  const float length = math::MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
  // Lands exactly on the target direction instead of turning past it, as with 0.05 radians left
  // and a step of 0.1.
  if (angle <= maxRadiansDelta) return to * length;
  Vector3 axis = math::Cross(from, to);
  if (math::Magnitude(axis) <= 1e-6f) {
    // Opposite directions: turn about the vertical (the part of up across `from`), or about
    // the right axis when `from` is vertical itself.
    axis = math::kUp - from * math::Dot(from, math::kUp);
    if (math::Magnitude(axis) <= 1e-3f) axis = math::kRight - from * math::Dot(from, math::kRight);
  }
  const engine::Quaternion turn = glm::angleAxis(maxRadiansDelta, math::Normalize(axis));
  return (turn * from) * length;
}

bool Mover::IsGrounded() const {
  const Vector3 position = transform().position();
  float reach = 0;
  if (const engine::Transform* feet = groundReferencePoint.Get()) {
    reach = math::Distance(position, feet->position());
  } else if (!referenceMissingLogged_) {
    // The flag is mutable so that this const test, which may run every frame, logs the error once
    // per mover.
    referenceMissingLogged_ = true;
    engine::log::Error(
        "movement: {0} on '{1}': groundReferencePoint is not set; the ground ray "
        "reaches only {2} below the object",
        Type().name, gameObject().Name(), kGroundRayExtra - kGroundRayLift);
  }
  engine::RaycastHit hit;
  return engine::Physics::Raycast(position + math::kUp * kGroundRayLift, -math::kUp, hit,
                                  reach + kGroundRayExtra, groundLayer);
}

// Bends a motion into the ground plane and keeps its length. Off the ground the motion is returned
// unchanged, so falling is not altered.
Vector3 Mover::FixMotionBySlope(const Vector3& motionVec) {
  if (!IsGrounded()) {
    isOnSlope_ = false;
    return motionVec;
  }
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(transform().position() + math::kUp * kSlopeRayLift, -math::kUp, hit,
                                kSlopeRayLength, engine::LayerMask(kDefaultRaycastLayers))) {
    isOnSlope_ = false;
    return motionVec;
  }
  // The threshold decides the flag alone; the motion below is bent on gentler inclines as well.
  isOnSlope_ = math::Angle(math::kUp, hit.normal) > kSlopeAngle;
  const float length = math::Magnitude(motionVec);
  const Vector3 along = math::ProjectOnPlane(motionVec, hit.normal);
  // On a 45 degree rise towards +x, (4, 0, 0) projects to (2, 2, 0), length 2.83, and is scaled
  // back to about (2.83, 2.83, 0), so climbing costs no speed.
  return NormalizeOrZero(along) * length;
}

void Mover::Move(engine::Transform& movingBody, const Vector3& motion) {
  movingBody.SetPosition(movingBody.position() + motion);
}

void Mover::Move(engine::Rigidbody& rigidbody, const Vector3& velocity) {
  // Keeping the body's own y lets gravity build up from frame to frame; the y of `velocity` is
  // dropped.
  const Vector3 wanted(velocity.x, rigidbody.velocity().y, velocity.z);
  rigidbody.SetVelocity(FixMotionBySlope(wanted));
}

void Mover::Move(engine::Transform& movingBody, const Vector3& destination,
                 float maxDistanceDelta) {
  const Vector3 from = movingBody.position();
  Move(movingBody, math::MoveTowards(from, destination, maxDistanceDelta) - from);
}

void Mover::Move(engine::Rigidbody& rigidbody, const Vector3& destination, float maxDistanceDelta) {
  const Vector3 from = rigidbody.position();
  Move(rigidbody, math::MoveTowards(from, destination, maxDistanceDelta) - from);
}

void Mover::Move(engine::NavMeshAgent& agent, const Vector3& destination) {
  // Undoes what SteerAgent switches off. Testing one flag is enough here because both places
  // change the two together.
  if (!agent.updatePosition) {
    agent.updatePosition = true;
    agent.updateRotation = true;
  }
  agent.SetDestination(destination);
}

void Mover::RotateTo(engine::Transform& rotatingBody, const Vector3& direction,
                     float maxAngleDelta) {
  const Vector3 target(direction.x, freezAxisY ? 0.0f : direction.y, direction.z);
  const Vector3 turned = RotateTowards(rotatingBody.forward(), target, maxAngleDelta, 1.0f);
  // A flattened direction that was straight up or down is zero; RotateTowards then shrinks the
  // unit forward by up to 1.0, to nothing. There is no heading to look along, so the rotation
  // stays.
  if (math::Magnitude(turned) <= math::kNormalizeEpsilon) return;
  rotatingBody.SetRotation(math::LookRotation(turned));
}

bool Mover::PosReached(const engine::Transform& movingBody, const Vector3& destPos,
                       float stoppingDst) const {
  return math::Distance(movingBody.position(), destPos) <= stoppingDst;
}

bool Mover::DirReached(const engine::Transform& rotatingBody, const Vector3& destDir,
                       float stoppingAngle) const {
  return math::Angle(destDir, rotatingBody.forward()) <= stoppingAngle;
}

Vector3 Mover::SteerAgent(engine::NavMeshAgent& agent, const Vector3& destPos) {
  // The agent must stop driving its object, or its own writes would compete with the mover's.
  if (agent.updatePosition) {
    agent.updatePosition = false;
    agent.updateRotation = false;
  }
  agent.SetDestination(destPos);
  return NormalizeOrZero(agent.steeringTarget() - agent.transform().position());
}

void Mover::Move(engine::NavMeshAgent& agent, engine::Transform& movingBody,
                 engine::Transform& /*rotatingBody*/, const Vector3& destPos,
                 float maxDistanceDelta, float maxAngleData) {
  const Vector3 dir = SteerAgent(agent, destPos);
  Move(movingBody, dir * maxDistanceDelta);
  RotateTo(agent.transform(), dir, maxAngleData);
  // Comes after the move, so that the agent is given the place its object has reached and not the
  // one it left.
  agent.SetNextPosition(agent.transform().position());
}

void Mover::Move(engine::CharacterController& characterController, engine::NavMeshAgent& agent,
                 engine::Transform& /*movingBody*/, engine::Transform& /*rotatingBody*/,
                 const Vector3& destPos, float gravityDelta, float maxDistanceDelta,
                 float maxAngleData) {
  const Vector3 dir = SteerAgent(agent, destPos);
  // Gravity replaces the steered y and is not added to it: off the ground, direction (0.6, 0, 0.8)
  // with distance 0.5 and gravityDelta -0.2 moves the capsule by (0.3, -0.2, 0.4).
  const float y = characterController.isGrounded() ? dir.y * maxDistanceDelta : gravityDelta;
  characterController.Move(Vector3(dir.x * maxDistanceDelta, y, dir.z * maxDistanceDelta));
  RotateTo(agent.transform(), dir, maxAngleData);
  agent.SetNextPosition(agent.transform().position());
}

void Mover::Move(engine::CharacterController& characterController, const Vector3& motion,
                 float gravityDelta) {
  const float y = characterController.isGrounded() ? motion.y : gravityDelta;
  characterController.Move(Vector3(motion.x, y, motion.z));
}

}  // namespace Korvale::Movement
