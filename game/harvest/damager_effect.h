#pragma once
// DamagerEffect: the per-frame damage of the vehicle's tools. It follows the agent's in-reach
// count and, every frame something is in reach, runs the agent's damage step with the frame
// time as factor, so a tool's DamagePower is damage per second.
#include "engine/core/component.h"
#include "engine/core/type_info.h"

class DamagerAgent;

class DamagerEffect : public engine::Component {
  BH_OBJECT(DamagerEffect, engine::Component)

  // Designer input.
  engine::Ref<DamagerAgent> damagerAgent;
  /// Something is in reach.
  bool isDamaging = false;

  void Awake() override;
  void Update() override;

 private:
  void OnInRangeDamageableChange(int32_t count);
};
