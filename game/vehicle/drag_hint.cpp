/*
 * Compares the player's position with the one seen on the first update that finds a player, and
 * switches the object off at the set distance.
 */
#include "game/vehicle/drag_hint.h"

#include "engine/core/game_object.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(DragHint) {
  return engine::TypeBuilder<DragHint>("DragHint").Field<&DragHint::distance>("distance").Build();
}

void DragHint::Update() {
  const PlayerManager* player = PlayerManager::instance.Get();
  if (!player) return;
  engine::Vector3 at = player->transform().position();
  if (!placed_) {
    start_ = at;
    placed_ = true;
    return;
  }
  at -= start_;
  // Height is dropped, so only ground distance counts.
  at.y = 0;
  if (engine::math::Magnitude(at) >= distance) gameObject().SetActive(false);
}
