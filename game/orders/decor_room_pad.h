#pragma once
// DecorRoomPad: a pad beside a finished building that reopens its decoration room. The
// building's completion handler shows it once the building stands, handing it the room and
// the building's save key. When the player's vehicle parks on it (stays within kStillMetres
// for kParkSeconds) the decoration start menu opens (its button enters the room, which shows
// the stored choices); driving off closes the menu. Driving across the pad opens nothing, and
// neither does standing on it right after a visit to the room (the vehicle shown again where
// it stood): the player drives off and parks again.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}
class DecorRoom;

class DecorRoomPad : public engine::Component {
  BH_OBJECT(DecorRoomPad, engine::Component)

  static constexpr double kQuietSeconds = 1.5;
  static constexpr float kParkSeconds = 1.0f;
  static constexpr float kStillMetres = 0.3f;

  /// The room template and the key its choices are kept under (set by the building).
  engine::Ref<DecorRoom> decorRoom;
  std::string saveKey;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  static bool IsPlayer(const engine::Collider& other);
  int inside_ = 0;
  double quietUntil_ = 0;
  bool opened_ = false;
  float still_ = 0;
  engine::Vector3 parkedAt_{};
};
