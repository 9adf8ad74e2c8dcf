/*
 * Applies continuous damage: the agent's count event sets a flag, and Update runs the agent's
 * damage step while it is set.
 */
#include "game/harvest/damager_effect.h"

#include "engine/core/world.h"
#include "game/harvest/damager_agent.h"

BH_REFLECT(DamagerEffect) {
  return engine::TypeBuilder<DamagerEffect>("DamagerEffect")
      .Required<&DamagerEffect::damagerAgent>("damagerAgent")
      .Build();
}

void DamagerEffect::Awake() {
  DamagerAgent* agent = damagerAgent.Get();
  if (!agent) return;
  agent->OnInRangeDamageableChangeEvent.Add(this, &DamagerEffect::OnInRangeDamageableChange);
}

void DamagerEffect::OnInRangeDamageableChange(int32_t count) {
  isDamaging = count > 0;
}

void DamagerEffect::Update() {
  if (!isDamaging) return;
  // A DamagePower of 30 deals 0.6 in a 0.02 s frame.
  if (DamagerAgent* agent = damagerAgent.Get()) agent->OnDamage(engine::Time::deltaTime());
}
