#pragma once
// PlayerMover: a walking player character on the same touch-drag input as the vehicle. The
// drag sets where to go (targetMotionVec) and how fast (moveSpeed × drag power); the speed
// rises at 30 per second toward it and falls at 5 per second (release, pause, or a drag
// asking for less); `rotatingBody` turns to face the drag while the character moves.
//
// The animator takes "moveSpeed" (the speed), "moveBlend" (speed / moveSpeed) and
// "isWalking" every frame; its root motion sets the stride: after each animation step the
// capsule moves along the drag direction by the length of the animation's root displacement
// (gravity −9.8 × frame time while off the ground). Give the Animator a root-motion curve over
// "moveBlend" and put it on the turning body, so the displacement is the stride.
//
// Wiring: inputProvider, characterController, anim and rotatingBody are required; a missing
// one is one error line when the character starts and it then stands still. CanMoving(true)
// pauses walking.
#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/character_controller.h"
#include "game/lib/movement/mover.h"

class InputProvider;

class PlayerMover : public Korvale::Movement::Mover {
  BH_OBJECT(PlayerMover, Korvale::Movement::Mover)

  // Designer inputs.
  engine::Ref<InputProvider> inputProvider;
  engine::Ref<engine::CharacterController> characterController;
  engine::Ref<engine::Animator> anim;
  /// Top speed, units per second (also the animator's speed scale).
  float moveSpeed = 0;
  /// Turning rate, radians per second.
  float rotationSpeed = 0;
  /// The node that turns to face the motion.
  engine::Ref<engine::Transform> rotatingBody;

  // State.
  /// False while paused.
  bool canMove = true;
  float currentSpeed = 0;
  /// Direction of the last drag.
  engine::Vector3 targetMotionVec{0, 0, 0};
  /// Speed asked for by the last drag.
  float targetSpeed = 0;

  bool IsWalking() const { return currentSpeed > 0; }
  float CurrentSpeed() const { return currentSpeed; }
  /// currentSpeed / moveSpeed; 0 when moveSpeed is 0 (the character never moves then).
  float SpeedPerc() const { return moveSpeed > 0 ? currentSpeed / moveSpeed : 0.0f; }
  /// Pauses (true) or resumes (false) walking.
  void CanMoving(bool isPause) { canMove = !isPause; }

  void Start() override;
  void Update() override;

  using Mover::Move;

 private:
  void OnDrag(const engine::Vector3& direction, float amount);
  void OnTouch(bool isTouchDown);
  /// The root-motion step, after the animator's.
  void OnAnimatorMove();

  bool wired_ = false;
};
