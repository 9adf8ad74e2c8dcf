/*
 * Turns a stored direction, speed and permission flag into a rigid-body velocity on every update,
 * using the body that Awake looked up.
 */
#include "game/lib/movement/character_mover.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Korvale::Movement {

BH_REFLECT(CharacterMover) {
  return engine::TypeBuilder<CharacterMover>("CharacterMover")
      .Field<&CharacterMover::movingBody>("movingBody")
      .Field<&CharacterMover::linearSpeed>("linearSpeed")
      .Operation("SetCanMove", &CharacterMover::SetCanMove)
      .Operation("SetLinearSpeed", &CharacterMover::SetLinearSpeed)
      .Build();
}

void CharacterMover::Awake() {
  m_Rigidbody = GetComponent<engine::Rigidbody>();
  if (!m_Rigidbody)
    engine::log::Error(
        "movement: CharacterMover on '{0}' has no Rigidbody on its object; it "
        "does not move",
        gameObject().Name());
}

void CharacterMover::Update() {
  engine::Rigidbody* body = m_Rigidbody.Get();
  if (!body) return;
  if (canMove_) {
    Move(*body, direction_ * linearSpeed);
  } else {
    // The call is still needed when stopped: skipping it would leave the last horizontal velocity
    // on the body. The zero y is not used, as Move puts in the body's own.
    Move(*body, engine::Vector3(0, 0, 0));
  }
}

}  // namespace Korvale::Movement
