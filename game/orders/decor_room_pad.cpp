/*
 * Opens the decor start menu once the player has stayed nearly still on a trigger pad, and hides
 * it on leaving. The trigger callbacks count the player's colliders inside, Update runs the
 * stillness timer while that count is above zero, and opened_ limits each visit to one opening.
 */
#include "game/orders/decor_room_pad.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/decor/decor_room.h"
#include "game/decor/ui_manager.h"
#include "game/vehicle/player_manager.h"

bool DecorRoomPad::IsPlayer(const engine::Collider& other) {
  return other.GetComponentInParent<PlayerManager>() != nullptr;
}

void DecorRoomPad::OnEnable() {
  inside_ = 0;
  opened_ = false;
  quietUntil_ = world().time().time + kQuietSeconds;
}

void DecorRoomPad::OnTriggerEnter(engine::Collider& other) {
  // Only the first player collider starts the timer; a second one just raises the count to 2.
  if (!IsPlayer(other) || inside_++ > 0) return;
  still_ = 0;
  if (const PlayerManager* player = PlayerManager::instance.Get())
    parkedAt_ = player->transform().position();
}

void DecorRoomPad::Update() {
  const PlayerManager* player = PlayerManager::instance.Get();
  if (inside_ == 0 || opened_ || !player) return;
  const engine::Vector3 at = player->transform().position();
  // Distance is measured from the last anchor, not the last frame, so slow drifting also adds up
  // and restarts the timer.
  if (engine::math::Distance(at, parkedAt_) > kStillMetres) {
    parkedAt_ = at;
    still_ = 0;
    return;
  }
  still_ += world().time().deltaTime;
  if (still_ < kParkSeconds) return;
  UIManager* ui = UIManager::instance.Get();
  const double now = world().time().time;
  // A refusal here keeps still_, so the check repeats every frame until the menu may open.
  if (!ui || !decorRoom || now < quietUntil_ || ui->IsDecorViewActive() ||
      ui->IsDecorStartMenuActive() || ui->SecondsSinceDecorView(now) < kQuietSeconds)
    return;
  ui->OpenDecorStartMenu(decorRoom.Get(), saveKey);
  opened_ = true;
}

void DecorRoomPad::OnTriggerExit(engine::Collider& other) {
  // An exit at count zero is ignored, which keeps the count from going negative.
  if (!IsPlayer(other) || inside_ == 0 || --inside_ > 0) return;
  UIManager* ui = UIManager::instance.Get();
  if (opened_ && ui && !ui->IsDecorViewActive()) ui->HideDecorStartMenu();
  opened_ = false;
}

BH_REFLECT(DecorRoomPad) {
  return engine::TypeBuilder<DecorRoomPad>("DecorRoomPad")
      .Field<&DecorRoomPad::decorRoom>("decorRoom")
      .Field<&DecorRoomPad::saveKey>("saveKey")
      .Build();
}
