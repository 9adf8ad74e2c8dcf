/*
 * Holds one player for the whole game and uses the owner reference to tell whether it still lives.
 */
#include "game/items/player_locator.h"

Player* PlayerLocator::Get() {
  return owner_ ? player_ : nullptr;
}

bool PlayerLocator::Register(engine::Component& owner, Player& player) {
  // Registering the current player again succeeds.
  if (Get() && Get() != &player) return false;
  owner_ = &owner;
  player_ = &player;
  return true;
}
