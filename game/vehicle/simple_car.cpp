#include "game/vehicle/simple_car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/vehicle/input_provider.h"

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

BH_REFLECT(SimpleCar) {
  return engine::TypeBuilder<SimpleCar>("SimpleCar")
      .Required<&SimpleCar::inputProvider>("inputProvider")
      .Field<&SimpleCar::groundLayer>("groundLayer")
      .Required<&SimpleCar::wheel_FR>("wheel_FR")
      .Required<&SimpleCar::wheel_FL>("wheel_FL")
      .Required<&SimpleCar::wheel_RR>("wheel_RR")
      .Required<&SimpleCar::wheel_RL>("wheel_RL")
      .Field<&SimpleCar::offsetRotation>("offsetRotation")
      .Field<&SimpleCar::wheelsRadius>("wheelsRadius")
      .Field<&SimpleCar::maxRotationSpeed>("maxRotationSpeed")
      .Field<&SimpleCar::maxForwardSpeed>("maxForwardSpeed")
      .Field<&SimpleCar::forwardAcceleration>("forwardAcceleration")
      .Field<&SimpleCar::forwardDeceleration>("forwardDeceleration")
      .Field<&SimpleCar::maxForwardSpringEffect>("maxForwardSpringEffect")
      .Field<&SimpleCar::maxRotationSpringEffect>("maxRotationSpringEffect")
      .Field<&SimpleCar::gravity>("gravity")
      .Field<&SimpleCar::obstacleLayer>("obstacleLayer")
      .Field<&SimpleCar::bumperReach>("bumperReach")
      .Field<&SimpleCar::bumperHalfWidth>("bumperHalfWidth")
      .Field<&SimpleCar::m_rigidbody>("m_rigidbody")
      .Operation("ChangeForwardSpeed", &SimpleCar::ChangeForwardSpeed)
      .Build();
}

namespace {

// Wheel rays start 1 unit above the wheel point and reach this far below the ride height.
constexpr float kRayReachBelow = 1.3f;
// The footprint ends this much short of the bumper, so a vehicle stopped by the probes at a face
// is clear of it.
constexpr float kFootprintSkin = 0.05f;
// Rounds of pushing a turned footprint back out of obstacles before the turn waits instead.
constexpr int kPushRounds = 3;

/// sign(x) × limit × min(|x|, 1), with sign(0) giving 0.
float SpringOffset(float x, float limit) {
  if (x == 0) return 0;
  // With a limit of 0.2, an x of 0.5 gives 0.1 and an x of -3 gives -0.2.
  return math::Sign(x) * limit * std::min(std::fabs(x), 1.0f);
}

}  // namespace

void SimpleCar::Awake() {
  if (InputProvider* provider = inputProvider.Get()) {
    provider->OnDrag.Add(this, &SimpleCar::OnDrag);
    provider->OnTouch.Add(this, &SimpleCar::OnTouch);
  }
  input_MoveAmount = 0;
}

void SimpleCar::ChangeForwardSpeed(float newSpeed) {
  maxForwardSpeed = newSpeed;
}

void SimpleCar::FixedUpdate() {
  // This test and the opposite one in Update make sure that just one of them drives the vehicle:
  // the fixed step with a rigidbody, the frame step without.
  if (m_rigidbody) Movement(world().time().fixedDeltaTime);
}

void SimpleCar::Update() {
  if (!m_rigidbody) Movement(engine::Time::deltaTime());
}

void SimpleCar::OnTouch(bool isTouchDown) {
  if (isTouchDown) return;
  // Only the raw amounts are cleared. The smoothed ones run down in Movement, so the vehicle
  // coasts to a stop.
  input_MoveAmount = 0;
  input_RotationAmount = 0;
}

void SimpleCar::OnDrag(const Vector3& direction, float amount) {
  input_MoveAmount = amount;
  Vector3 heading = transform().forward();
  // Both directions are flattened so that a slope under the vehicle does not count as part of the
  // steering angle.
  heading.y = 0;
  heading = math::Normalize(heading);
  Vector3 wanted = math::Euler(offsetRotation) * direction;
  wanted.y = 0;
  wanted = math::Normalize(wanted);
  const float angle = math::Angle(heading, wanted);
  // Angle has no sign, so the side comes from the cross product: facing +z with a drag toward +x
  // it points up, which gives +1, a right turn.
  const float sign = math::Dot(transform().up(), math::Cross(heading, wanted)) >= 0 ? 1.0f : -1.0f;
  // A drag 45 degrees to the side gives 0.5. From 90 degrees on the steering is full, so a drag
  // straight back turns at the full rate.
  input_RotationAmount = math::Clamp(sign * angle, -90, 90) / 90;
}

bool SimpleCar::WheelsReady() const {
  return wheel_FR && wheel_FL && wheel_RR && wheel_RL;
}

Vector3 SimpleCar::CalcWheelPos(const Vector3& p, float dt, float f, float r,
                                bool& grounded) const {
  grounded = false;
  // This is the height at which the wheel point rides above the ground. With a radius of 0.5 and
  // no spring offsets it is 1, the ray is 2.3 long, and ground up to 1.3 below the wheel point is
  // found.
  const float h = 2 * wheelsRadius + f + r;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(p + math::kUp, -math::kUp, hit, h + kRayReachBelow, groundLayer)) {
    grounded = true;
    return hit.point + Vector3{0, h, 0};
  }
  // Off the ground, gravity acts as a steady speed and does not build up: -10 with a step of 0.02
  // lowers the point by 0.2 each time.
  return p + Vector3{0, gravity * dt, 0};
}

Vector3 SimpleCar::BlockedVelocity(const Vector3& center, const Vector3& up,
                                   const Vector3& velocity, float dt) const {
  const float speed = math::Magnitude(velocity);
  if (obstacleLayer.value == 0 || speed <= 0 || dt <= 0) return velocity;
  const Vector3 dir = velocity / speed;
  const Vector3 right = math::Normalize(math::Cross(up, dir));
  const Vector3 base = center - up * wheelsRadius;  // half the ride height
  Vector3 result = velocity;
  // Five rays across the front, half a half-width apart: nothing as wide as that slips between.
  const float offsets[] = {0, bumperHalfWidth * 0.5f, -bumperHalfWidth * 0.5f, bumperHalfWidth,
                           -bumperHalfWidth};
  for (float side : offsets) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(base + right * side, dir, hit, bumperReach + speed * dt,
                                  obstacleLayer))
      continue;
    Vector3 normal = hit.normal;
    normal.y = 0;  // walls are upright for the vehicle: never lift it over one
    if (math::Magnitude(normal) < 1e-4f) continue;
    normal = math::Normalize(normal);
    const float into = -math::Dot(result, normal);  // speed into the face
    if (into <= 0) continue;
    // Keep the speed that stays short of the face within this step, drop the rest.
    const float room = std::max(0.0f, hit.distance - bumperReach) * -math::Dot(dir, normal);
    const float allowed = room / dt;
    if (into > allowed) result += normal * (into - allowed);
  }
  return result;
}

bool SimpleCar::FootprintBlocked(const Vector3& at, const Quaternion& rotation,
                                 Vector3* push) const {
  // From just above the ground under the centre to a ride height above the centre (the roof),
  // pitched and leaning with the body.
  const float ride = 2 * wheelsRadius;
  const Vector3 half{bumperHalfWidth, 0.95f * ride, bumperReach - kFootprintSkin};
  const Vector3 centre = at + rotation * Vector3{0, 0.05f * ride, 0};
  return engine::Physics::CheckBox(centre, half, rotation, obstacleLayer, push);
}

void SimpleCar::KeepClear(const Quaternion& before, float degrees, float dt, Vector3& base,
                          Quaternion& rotation, Vector3& velocity) const {
  if (obstacleLayer.value == 0) return;
  const Vector3 moved = base + velocity * dt;
  Vector3 push;
  if (!FootprintBlocked(moved, rotation, &push)) return;
  // How deep a pose may go: not at all, or, when the old pose is already in (something grew
  // round it, or it leans on a slope), no deeper than that, so it can drive out.
  Vector3 pushBefore;
  const float allowed =
      FootprintBlocked(base, before, &pushBefore) ? math::Magnitude(pushBefore) + 1e-3f : -1.0f;
  auto fits = [&](const Vector3& at, const Quaternion& r, const Vector3* known) {
    Vector3 out;
    if (known) {
      out = *known;
    } else if (!FootprintBlocked(at, r, &out)) {
      return true;
    }
    return math::Magnitude(out) <= allowed;
  };
  if (fits(moved, rotation, &push)) return;
  // A swinging side or rear is pushed back out along the ground, so the vehicle pivots about
  // the contact, as far as a corner can swing in the step (more is not the turn's doing). A few
  // rounds, for a push that leaves it in another obstacle or on a slanted face.
  const float swing =
      std::fabs(degrees) * math::kDeg2Rad * std::hypot(bumperHalfWidth, bumperReach) +
      math::Magnitude(velocity) * dt;
  Vector3 pushed{0, 0, 0};
  for (int round = 0; round < kPushRounds; ++round) {
    push.y = 0;
    const float out = math::Magnitude(push);
    if (!(out > 0)) break;
    pushed += push * ((out + kFootprintSkin * 0.2f) / out);
    if (math::Magnitude(pushed) > swing) break;
    const bool blocked = FootprintBlocked(moved + pushed, rotation, &push);  // next round's push
    if (!blocked || fits(moved + pushed, rotation, &push)) {
      base += pushed;
      return;
    }
  }
  // Otherwise the turn waits, then the move, then both.
  if (fits(moved, before, nullptr)) {
    rotation = before;
    return;
  }
  velocity = Vector3(0, 0, 0);
  if (fits(base, rotation, nullptr)) return;
  rotation = before;
}

void SimpleCar::Movement(float dt) {
  if (!WheelsReady()) return;

  // Speed spring: the nose lifts while the speed lags behind the throttle's target.
  const float target = moveAmountSmoothed * maxForwardSpeed;
  forwardSpringSpeed = math::Lerp(forwardSpringSpeed, target, 3 * dt);
  const float springDiff =
      maxForwardSpeed > 0 ? (target - forwardSpringSpeed) / maxForwardSpeed : 0.0f;
  const float F = SpringOffset(springDiff, maxForwardSpringEffect);
  const float R = SpringOffset(rotationAmountSmoothed, maxRotationSpringEffect);

  bool groundedFR, groundedFL, groundedRR, groundedRL;
  const Vector3 FR = CalcWheelPos(wheel_FR->position(), dt, +F, +R, groundedFR);
  const Vector3 FL = CalcWheelPos(wheel_FL->position(), dt, +F, -R, groundedFL);
  const Vector3 RR = CalcWheelPos(wheel_RR->position(), dt, -F, +R, groundedRR);
  const Vector3 RL = CalcWheelPos(wheel_RL->position(), dt, -F, -R, groundedRL);

  const Vector3 normalA = math::Normalize(math::Cross(RR - FR, FL - FR));
  const Vector3 normalB = math::Normalize(math::Cross(FL - RL, RR - RL));
  const Vector3 up = math::Normalize((normalA + normalB) * 0.5f);

  const Vector3 center = (FR + FL + RR + RL) * 0.25f;
  const Vector3 front = (FR + FL) * 0.5f;
  const Vector3 forward = math::Normalize(front - center);
  const Quaternion look = math::LookRotation(forward, up);

  if (groundedRR || groundedRL) {
    const float rate = input_MoveAmount > 0 ? forwardAcceleration : forwardDeceleration;
    moveAmountSmoothed = math::Lerp(moveAmountSmoothed, input_MoveAmount, 5 * dt * rate);
  } else {
    moveAmountSmoothed = math::Lerp(moveAmountSmoothed, 0, 0.5f * dt);
  }
  if (groundedFR || groundedFL) {
    rotationAmountSmoothed =
        math::Lerp(rotationAmountSmoothed, input_RotationAmount, 5 * dt * maxRotationSpeed / 100);
  } else {
    rotationAmountSmoothed = math::Lerp(rotationAmountSmoothed, 0, 0.1f * dt);
  }

  const float speed = moveAmountSmoothed * maxForwardSpeed;
  currentSpeed_ = speed * dt;
  // The turn acts in the vehicle's own frame, so it is about the vehicle's own up axis.
  const float degrees = rotationAmountSmoothed * maxRotationSpeed * dt;
  Quaternion rotation = look * math::AngleAxis(degrees, math::kUp);

  Vector3 velocity = BlockedVelocity(center, up, forward * speed, dt);
  if (velocity != forward * speed) currentSpeed_ = math::Magnitude(velocity) * dt;
  Vector3 base = center;
  KeepClear(look, degrees, dt, base, rotation, velocity);
  transform().SetRotation(rotation);
  if (engine::Rigidbody* body = m_rigidbody.Get()) {
    body->SetPosition(base);  // moves the Transform too
    body->SetFreezeRotation(true, true, true);
    body->SetMaxDepenetrationVelocity(100);
    body->SetVelocity(velocity);
  } else {
    transform().SetPosition(base + velocity * dt);
  }
}
