/*
 * Turns the agent's hit events into a time stamp and, each frame, tells the sound loop whether
 * that stamp is still recent.
 */
#include "game/harvest/tool_work_sound.h"

#include "engine/core/world.h"
#include "game/harvest/damager_agent.h"

BH_REFLECT(ToolWorkSound) {
  return engine::TypeBuilder<ToolWorkSound>("ToolWorkSound")
      .Required<&ToolWorkSound::damagerAgent>("damagerAgent")
      .Field<&ToolWorkSound::holdSeconds>("holdSeconds")
      .Build();
}

void ToolWorkSound::Awake() {
  if (DamagerAgent* agent = damagerAgent.Get()) agent->OnHitEvent.Add(this, &ToolWorkSound::OnHit);
}

void ToolWorkSound::OnHit() {
  lastHit_ = world().time().time;
}

bool ToolWorkSound::IsWorking() const {
  // Before the first hit lastHit_ is far in the past (-1e9), so this is false from the start.
  return world().time().time - lastHit_ < holdSeconds;
}

void ToolWorkSound::LateUpdate() {
  loop_.Update(IsWorking());
}

void ToolWorkSound::OnDisable() {
  loop_.Stop();
}
