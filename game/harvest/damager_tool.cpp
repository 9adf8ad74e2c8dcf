/*
 * Keeps a tool's stored unlock state, delivers its hits and shows or hides its object. Awake loads
 * the state before registering with the agent, which deactivates the object; from then on the
 * agent decides when to call Show, Hide and OnDamage.
 */
#include "game/harvest/damager_tool.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damager_agent.h"
#include "game/shell/stored_flags.h"

BH_REFLECT(DamagerTool) {
  return engine::TypeBuilder<DamagerTool>("DamagerTool")
      .Field<&DamagerTool::ToolName>("ToolName")
      .Field<&DamagerTool::DamagePower>("DamagePower")
      .Field<&DamagerTool::isHideable>("isHideable")
      .Field<&DamagerTool::defaultUnlocked>("defaultUnlocked")
      .Required<&DamagerTool::effectAreaTrigger>("effectAreaTrigger")
      .Operation("Show", &DamagerTool::Show)
      .Operation("Hide", &DamagerTool::Hide)
      .Build();
}

DamagerAgent* DamagerTool::GetDamagerAgent() const {
  return damagerAgent_.Get();
}

void DamagerTool::Awake() {
  // The stored flag is keyed by name, so tools with equal names share it, and a renamed tool
  // starts again from defaultUnlocked.
  unlockKey_ = ToolName + "_isActive";
  isActive_ = StoredFlags::GetBool(unlockKey_, defaultUnlocked);
  DamagerAgent* agent = gameObject().GetComponentInParent<DamagerAgent>(true);
  if (!agent) {
    engine::log::Error("harvest: DamagerTool '{0}' ({1}): no DamagerAgent on it or above it",
                       gameObject().Name(), ToolName);
    return;
  }
  damagerAgent_ = agent;
  agent->AddDamagerTool(*this);
}

void DamagerTool::SetIsActive(bool value) {
  isActive_ = value;
  StoredFlags::SetBool(unlockKey_, value);
}

void DamagerTool::OnDamage(Damageable& damageable, float factor) {
  DamagerAgent* agent = damagerAgent_.Get();
  if (!agent) return;
  const DamagerTool* current = agent->CurrentDamagerTool();
  // Damageables that need another tool may still be in the agent's list; they are passed over here
  // without a hit event.
  if (!current || damageable.DamagerToolName() != current->ToolName || !current->IsActive()) return;
  agent->OnHitEvent.Invoke();
  // Without capacity the hit still lands with 0 damage, so a DamageablePart shakes and plays its
  // particle but loses no health.
  const float power = agent->capacityAvailability ? static_cast<float>(current->DamagePower) : 0;
  damageable.TakeDamage(power * factor);
}

void DamagerTool::Show() {
  gameObject().SetActive(true);
  // Showing stops a pending hide (stopping also clears the handle).
  if (hideTask_) StopTask(hideTask_);
}

void DamagerTool::Hide(bool isFastHide) {
  if (!isHideable) return;
  // Replaces a pending hide, so at most one runs and its delay counts from the latest call.
  if (hideTask_) StopTask(hideTask_);
  if (gameObject().activeInHierarchy())
    hideTask_ = StartTask(HideRoutine(isFastHide ? 0.0f : 2.0f), "hide");
}

engine::Task DamagerTool::HideRoutine(float delay) {
  co_await engine::WaitForSeconds(delay);
  // Cleared before deactivation so that no handle to a finished hide is left for Show or Hide to
  // stop.
  hideTask_ = {};
  gameObject().SetActive(false);
}
