#pragma once
// CharacterMover: pushes the rigid body on its own object in `Direction` at `linearSpeed`
// every frame while `CanMove`; otherwise stops its horizontal motion (the body keeps falling
// or rising). The velocity follows the ground's incline (Mover's rigid-body move).
//
// The body is looked up on the mover's own object when it wakes; without one the mover logs
// that once and does nothing. `Direction` is used as given (not normalised).
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"
#include "game/lib/movement/mover.h"

namespace Korvale::Movement {

class CharacterMover : public Mover {
  BH_OBJECT(CharacterMover, Mover)

  /// The rigid body on this object, found when it wakes.
  engine::Ref<engine::Rigidbody> m_Rigidbody;
  /// Designer input; not consulted by the movement.
  engine::Ref<engine::Transform> movingBody;
  /// Units per second.
  float linearSpeed = 0;

  engine::Vector3 Direction() const { return direction_; }
  void SetDirection(const engine::Vector3& direction) { direction_ = direction; }
  bool CanMove() const { return canMove_; }
  void SetCanMove(bool canMove) { canMove_ = canMove; }
  float LinearSpeed() const { return linearSpeed; }
  void SetLinearSpeed(float speed) { linearSpeed = speed; }

  void Awake() override;
  void Update() override;

  using Mover::Move;

 private:
  engine::Vector3 direction_{0, 0, 0};
  bool canMove_ = false;
};

}  // namespace Korvale::Movement
