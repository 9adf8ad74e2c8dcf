/*
 * Moves a character by combining drag input with the stride of its animation. The drag callbacks
 * only set a target direction and speed; Update eases currentSpeed toward that target, turns the
 * body and feeds the animator. OnAnimatorMove then takes the length of the animation's step and
 * moves the capsule. Nothing is subscribed until Start has found all four references.
 */
#include "game/vehicle/player_mover.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/vehicle/input_provider.h"

using engine::Vector3;

BH_REFLECT(PlayerMover) {
  return engine::TypeBuilder<PlayerMover>("PlayerMover")
      .Field<&PlayerMover::inputProvider>("inputProvider")
      .Field<&PlayerMover::characterController>("characterController")
      .Field<&PlayerMover::anim>("anim")
      .Field<&PlayerMover::moveSpeed>("moveSpeed")
      .Field<&PlayerMover::rotationSpeed>("rotationSpeed")
      .Field<&PlayerMover::rotatingBody>("rotatingBody")
      .Operation("CanMoving", &PlayerMover::CanMoving)
      .Build();
}

namespace {

constexpr float kSpeedUp = 30;  // per second
constexpr float kSlowDown = 5;  // per second
constexpr float kGravity = -9.8f;

}  // namespace

void PlayerMover::Start() {
  const char* missing = !inputProvider         ? "inputProvider"
                        : !characterController ? "characterController"
                        : !anim                ? "anim"
                        : !rotatingBody        ? "rotatingBody"
                                               : nullptr;
  // Only the first empty reference is named. Returning here leaves wired_ false, so Update does
  // nothing and no callback is attached.
  if (missing) {
    engine::log::Error("vehicle: PlayerMover on '{0}': {1} is not set; it stands still",
                       gameObject().Name(), missing);
    return;
  }
  inputProvider->OnDrag.Add(this, &PlayerMover::OnDrag);
  inputProvider->OnTouch.Add(this, &PlayerMover::OnTouch);
  anim->OnAnimatorMoveEvent.Add(this, &PlayerMover::OnAnimatorMove);
  wired_ = true;
}

void PlayerMover::OnDrag(const Vector3& direction, float amount) {
  targetMotionVec = direction;
  targetSpeed = moveSpeed * amount;
}

void PlayerMover::OnTouch(bool isTouchDown) {
  // The direction is kept on release, so the character slows down along its last heading instead
  // of stopping dead.
  if (!isTouchDown) targetSpeed = 0;
}

void PlayerMover::Update() {
  if (!wired_) return;
  const float dt = engine::Time::deltaTime();
  // At 60 frames per second a frame adds up to 0.5 while rising and takes off about 0.083 while
  // falling. The rise stops at the target; the fall can dip just under a lower target, and the
  // next frame brings it back up.
  if (targetSpeed > 0 && targetSpeed >= currentSpeed && canMove) {
    currentSpeed = std::min(currentSpeed + kSpeedUp * dt, targetSpeed);
  } else {
    currentSpeed = std::min(currentSpeed - kSlowDown * dt, moveSpeed);
  }
  currentSpeed = std::max(currentSpeed, 0.0f);
  if (currentSpeed > 0) RotateTo(*rotatingBody, targetMotionVec, rotationSpeed * dt);
  anim->SetFloat("moveSpeed", currentSpeed);
  anim->SetFloat("moveBlend", SpeedPerc());
  anim->SetBool("isWalking", currentSpeed > 0);
}

void PlayerMover::OnAnimatorMove() {
  engine::CharacterController* cc = characterController.Get();
  engine::Animator* animator = anim.Get();
  if (!cc || !animator || currentSpeed <= 0) return;
  // Only the length of the root motion is used, so a sideways drift in the clip cannot steer the
  // character; the drag direction does.
  const float stride = engine::math::Magnitude(animator->deltaPosition());
  Move(*cc, targetMotionVec * stride, engine::Time::deltaTime() * kGravity);
}
