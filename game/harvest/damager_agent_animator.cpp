/*
 * Registers the agent's animation hook with the type system, without any reflected fields.
 */
#include "game/harvest/damager_agent_animator.h"

BH_REFLECT(DamagerAgentAnimator) {
  return engine::TypeBuilder<DamagerAgentAnimator>("DamagerAgentAnimator").Build();
}

void DamagerAgentAnimator::SetDamagingState(bool /*stateActivation*/) {}
