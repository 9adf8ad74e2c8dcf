/*
 * Chooses the vehicle's tool and keeps the list of damageables it can hit. Tools register through
 * AddDamagerTool, the detector volume then selects one by name, and the reach volumes add and
 * remove list entries. Each entry carries a subscription to its damageable's HPChangedEvent, so a
 * kill removes the entry from inside the hit that caused it. OnDamage is therefore written for a
 * list that changes while it is being walked.
 */
#include "game/harvest/damager_agent.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/harvest/damageable_extensions.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(DamagerAgent) {
  return engine::TypeBuilder<DamagerAgent>("DamagerAgent")
      .Required<&DamagerAgent::damagerAgentAnimator>("damagerAgentAnimator")
      .Required<&DamagerAgent::damageableDetectorTrigger>("damageableDetectorTrigger")
      .Field<&DamagerAgent::CanDamage>("CanDamage")
      .Field<&DamagerAgent::capacityAvailability>("capacityAvailability")
      .Build();
}

void DamagerAgent::Awake() {
  damageablesInRange.reserve(64);
  if (DamagerAgentAnimator* animator = damagerAgentAnimator.Get())
    animator->OnDamageEvent.Add(this, &DamagerAgent::OnDamage);
  if (TriggerHelper* detector = damageableDetectorTrigger.Get())
    detector->EnterTriggerEvent.Add(this, &DamagerAgent::OnDetectorEnter);
}

bool DamagerAgent::HasActiveTool() const {
  const DamagerTool* tool = currentDamagerTool_.Get();
  return tool && tool->IsActive() && CanDamage;
}

void DamagerAgent::AddDamagerTool(DamagerTool& damagerTool) {
  auto [it, added] = damagerToolsDic.try_emplace(damagerTool.ToolName, &damagerTool);
  if (!added && it->second && it->second.Get() != &damagerTool) {
    engine::log::Error(
        "harvest: DamagerAgent '{0}': tools '{1}' and '{2}' share the name '{3}'; the later one "
        "is not used",
        gameObject().Name(), it->second->gameObject().Name(), damagerTool.gameObject().Name(),
        damagerTool.ToolName);
  } else {
    // Reached for a new name, for the same tool again, or when the earlier holder of the name no
    // longer exists; in the last case the newcomer takes over the slot.
    it->second = &damagerTool;
    if (TriggerHelper* reach = damagerTool.EffectAreaTrigger()) {
      reach->EnterTriggerEvent.Add(this, &DamagerAgent::OnReachEnter);
      reach->ExitTriggerEvent.Add(this, &DamagerAgent::OnReachExit);
    }
  }
  // Applies to a rejected duplicate too. Deactivating directly, instead of calling Hide, also
  // covers tools with isHideable off, which Hide would leave showing.
  damagerTool.gameObject().SetActive(false);
}

void DamagerAgent::OnDetectorEnter(engine::Collider* other) {
  Damageable* d = DamageableExtensions::GetDamageableComponent(other);
  if (!d) return;
  const std::string& toolName = d->DamagerToolName();
  DamagerTool* current = currentDamagerTool_.Get();
  if (current && current->ToolName == toolName) return;
  auto it = damagerToolsDic.find(toolName);
  if (it == damagerToolsDic.end() || !it->second) {
    // The empty-name test comes first because WasReported records the damageable as a side effect.
    if (toolName.empty() || WasReported(*d)) return;  // each damageable is reported once
    engine::log::Error(
        "harvest: DamagerAgent '{0}': damageable '{1}' needs the tool '{2}', which "
        "no tool of this agent has",
        gameObject().Name(), d->gameObject().Name(), toolName);
    return;
  }
  // The chosen tool is asked to hide as well, so Show has to come after this loop: it reactivates
  // the tool and cancels any hide still pending on it.
  for (auto& [name, tool] : damagerToolsDic)
    if (DamagerTool* t = tool.Get()) t->Hide(true);
  currentDamagerTool_ = it->second;
  it->second->Show();
}

bool DamagerAgent::WasReported(const Damageable& damageable) {
  for (const engine::ObjectId& id : reported_)
    if (id == damageable.Id()) return true;
  reported_.push_back(damageable.Id());
  return false;
}

bool DamagerAgent::IsInRange(const Damageable& damageable) const {
  for (const auto& ref : damageablesInRange)
    if (ref.Id() == damageable.Id()) return true;
  return false;
}

void DamagerAgent::OnReachEnter(engine::Collider* other) {
  Damageable* d = DamageableExtensions::GetDamageable(other);
  // Something already at 0 health is kept out because its removal is tied to health reaching 0.
  // The range check stops a repeated enter report from adding a second entry and a second health
  // subscription.
  if (!d || d->CurrentHP() <= 0 || IsInRange(*d)) return;
  damageablesInRange.push_back(d);
  d->HPChangedEvent.Add(this, &DamagerAgent::OnDamageableHPChanged);
  OnInRangeDamageablesChanged();
}

void DamagerAgent::OnReachExit(engine::Collider* other) {
  if (Damageable* d = DamageableExtensions::GetDamageable(other)) RemoveInRange(*d);
}

void DamagerAgent::OnDamageableHPChanged(DamagePack pack) {
  // An exact comparison is enough for DamageablePart, whose clamped health makes the fraction
  // exactly 0 on the last hit.
  if (pack.hpPercentage != 0) return;
  if (Damageable* d = pack.Damageable.Get()) RemoveInRange(*d);
}

void DamagerAgent::RemoveInRange(Damageable& damageable) {
  for (auto it = damageablesInRange.begin(); it != damageablesInRange.end(); ++it) {
    if (it->Id() != damageable.Id()) continue;
    engine::log::Info(fmt::format("OnDamageableExit  name: {0}", damageable.gameObject().Name()));
    // The entry goes before the listeners are told, so they receive the new count. Erasing
    // invalidates the iterator, which is why the function returns instead of continuing the loop.
    damageablesInRange.erase(it);
    damageable.HPChangedEvent.Remove(this, &DamagerAgent::OnDamageableHPChanged);
    OnInRangeDamageablesChanged();
    return;
  }
}

void DamagerAgent::OnInRangeDamageablesChanged() {
  const auto count = static_cast<int32_t>(damageablesInRange.size());
  engine::log::Info(fmt::format("OnInRangeDamageablesChanged 111  count: {0}", count));
  OnInRangeDamageableChangeEvent.Invoke(count);
  const PlayerManager* player = PlayerManager::instance.Get();
  // The count event above goes out regardless of canHit, so DamagerEffect keeps following the list
  // while hitting is disallowed.
  if (player && player->canHit) {
    if (DamagerAgentAnimator* animator = damagerAgentAnimator.Get())
      animator->SetDamagingState(HasActiveTool());
    DamagerToolChangedEvent.Invoke();
  }
}

void DamagerAgent::OnDamage(float factor) {
  if (!HasActiveTool()) return;
  size_t i = 0;
  while (i < damageablesInRange.size()) {
    Damageable* d = damageablesInRange[i].Get();
    if (!d) {  // destroyed while in reach: it left without an exit report
      damageablesInRange.erase(damageablesInRange.begin() + static_cast<std::ptrdiff_t>(i));
      OnInRangeDamageablesChanged();
      continue;
    }
    if (DamagerTool* tool = currentDamagerTool_.Get()) tool->OnDamage(*d, factor);
    // Advances only if this slot still holds the damageable just hit. With A, B, C in reach and A
    // destroyed by its hit, B slides into slot 0 and i stays 0, so B is hit next. The size test
    // covers the last entry removing itself.
    if (i < damageablesInRange.size() && damageablesInRange[i].Get() == d) ++i;
  }
}
