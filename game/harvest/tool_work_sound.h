#pragma once
// ToolWorkSound: the tool-work loop of the vehicle's tools. It plays while the agent's hits
// land (a shown, unlocked tool on something in its reach) and stops `holdSeconds` after the
// last hit, so the loop follows the work and never outlasts it.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "game/shell/game_sounds.h"

class DamagerAgent;

class ToolWorkSound : public engine::Component {
  BH_OBJECT(ToolWorkSound, engine::Component)

  // Designer inputs.
  engine::Ref<DamagerAgent> damagerAgent;
  /// How long the loop goes on after the last hit, seconds.
  float holdSeconds = 0.15f;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

  /// A hit landed less than `holdSeconds` ago.
  bool IsWorking() const;

 private:
  void OnHit();

  SoundLoop loop_{SoundType::toolWork};
  double lastHit_ = -1e9;  // world time of the last hit
};
