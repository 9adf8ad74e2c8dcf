#pragma once
// The work vehicle's arcade driving model. Drag power and direction from the input provider
// become a smoothed throttle and steering; every step one ray down under each wheel point
// places the vehicle: its position is the mean of the four ground points, its orientation
// follows their plane, and it moves along its own forward direction. Spring offsets on the
// wheel heights lift the nose while the speed catches up and lean the body while steering.
//
// Drive modes: with `m_rigidbody` the movement runs in FixedUpdate with the fixed step and
// moves by the body's velocity; without one it runs in Update with the frame time and moves
// the Transform directly, even when the object carries a Rigidbody that was not assigned.
//
// Configuration: the four wheel objects must be set (they are expected to be children of the
// vehicle, in their named corners); a missing one is logged once and the vehicle stays put.
// A `maxForwardSpeed` of 0 or less gives no pitch spring (the spring is relative to it).
//
// Obstacles: the body is kinematic, so nothing in the physics stops it. With `obstacleLayer`
// set, five rays along the heading (from the centre, the two front corners and halfway
// between, at half the ride height) look `bumperReach` ahead of the centre; a hit takes away the
// part of the move that goes into the obstacle's face, so the vehicle stops at a wall head-on and
// slides along it at a glance. The turn and the move of a step also keep the footprint (a box
// of 2 × bumperHalfWidth by 2 × bumperReach, from a tenth of the ride height to twice it, pitching
// with the body) out of the obstacles: a side or rear swinging into one is pushed back out, so the
// vehicle pivots about the contact; where that is not clear the heading, then the position, stays
// as it was for the step. A footprint already inside an obstacle moves freely, so it can drive out.
// An empty mask never probes.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

class InputProvider;

class SimpleCar : public engine::Component {
  BH_OBJECT(SimpleCar, engine::Component)

  // Designer inputs.
  /// Source of drag and touch events.
  engine::Ref<InputProvider> inputProvider;
  /// Layers the wheel rays can hit.
  engine::LayerMask groundLayer;
  engine::Ref<engine::Transform> wheel_FR;
  engine::Ref<engine::Transform> wheel_FL;
  engine::Ref<engine::Transform> wheel_RR;
  engine::Ref<engine::Transform> wheel_RL;
  /// Euler degrees applied to the world drag direction before it is compared with the heading.
  engine::Vector3 offsetRotation{0, 0, 0};
  /// Ride height: a grounded wheel point sits 2 × wheelsRadius above its ray hit. Units.
  float wheelsRadius = 0.5f;
  /// Turn rate at full steering, degrees per second; also scales the steering smoothing.
  float maxRotationSpeed = 2000;
  /// Speed at full throttle, units per second.
  float maxForwardSpeed = 10;
  /// Throttle smoothing rate while the drag power is above 0 / is 0.
  float forwardAcceleration = 3;
  float forwardDeceleration = 3;
  /// Largest pitch / roll offset of the wheel heights, units.
  float maxForwardSpringEffect = 0.5f;
  float maxRotationSpringEffect = 0;
  /// Vertical speed of a wheel point that finds no ground, units per second (down < 0).
  float gravity = -9.8f;
  /// Solid obstacles (fence, building footprints) the vehicle stops at; empty: none.
  engine::LayerMask obstacleLayer;
  /// Distance from the centre to the front bumper, units; the probe starts there.
  float bumperReach = 1.6f;
  /// Half the width of the probe's corner rays, units.
  float bumperHalfWidth = 0.9f;
  /// When present the vehicle moves by its velocity in the physics step.
  engine::Ref<engine::Rigidbody> m_rigidbody;

  // Runtime state, carried from step to step.
  /// Latest drag power, 0 to 1; 0 after release.
  float input_MoveAmount = 0;
  /// Latest steering demand, −1 to 1; 0 after release.
  float input_RotationAmount = 0;
  /// Lagging copy of the speed, for the pitch spring. Units per second.
  float forwardSpringSpeed = 0;
  float rotationAmountSmoothed = 0;
  /// Smoothed throttle, 0 to 1.
  float moveAmountSmoothed = 0;

  /// Current maxForwardSpeed, units per second.
  float MaxForwardSpeed() const { return maxForwardSpeed; }
  /// Distance moved in the last step, units.
  float CurrentSpeed() const { return currentSpeed_; }
  /// Sets maxForwardSpeed; used from the next step on.
  void ChangeForwardSpeed(float newSpeed);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void OnDrag(const engine::Vector3& direction, float amount);
  void OnTouch(bool isTouchDown);

  /// One step of driving over `dt` seconds.
  void Movement(float dt);
  /// Ground point for a wheel at world position `p`, raised by the spring offsets f and r.
  engine::Vector3 CalcWheelPos(const engine::Vector3& p, float dt, float f, float r,
                               bool& grounded) const;
  /// `velocity` less what would carry the vehicle into an obstacle ahead within `dt`.
  engine::Vector3 BlockedVelocity(const engine::Vector3& center, const engine::Vector3& up,
                                  const engine::Vector3& velocity, float dt) const;
  /// Whether the footprint at (`at`, `rotation`) overlaps an obstacle; `push`: the way out.
  bool FootprintBlocked(const engine::Vector3& at, const engine::Quaternion& rotation,
                        engine::Vector3* push) const;
  /// Keeps the step's new pose (`base` + `velocity` × dt, `rotation`, turned `degrees` from
  /// `before`) from taking the footprint into an obstacle the old pose was clear of.
  void KeepClear(const engine::Quaternion& before, float degrees, float dt, engine::Vector3& base,
                 engine::Quaternion& rotation, engine::Vector3& velocity) const;
  /// Whether all four wheels are set (content must set them; code-made cars may not).
  bool WheelsReady() const;

  float currentSpeed_ = 0;
};
