#include "game/harvest/damageable.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/harvest/damager_tool.h"

namespace {
// Seconds waits resume within this of their target; the countdown compares the same way.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

BH_REFLECT(Damageable) {
  return engine::TypeBuilder<Damageable>("Damageable")
      .Required<&Damageable::damagerToolTemplate>("damagerToolTemplate")
      .Field<&Damageable::MaxHP>("MaxHP")
      .Field<&Damageable::reviveInterval>("reviveInterval")
      .Field<&Damageable::beforeReviveAnimationDuration>("beforeReviveAnimationDuration")
      .Field<&Damageable::damageableTrigger>("damageableTrigger")
      .Operation("TestDamage", &Damageable::TestDamage)
      .Build();
}

const std::string& Damageable::DamagerToolName() const {
  static const std::string kNone;
  const DamagerTool* tool = damagerToolTemplate.Get();
  return tool ? tool->ToolName : kNone;
}

void Damageable::Awake() {
  if (MaxHP <= 0)
    engine::log::Error("harvest: Damageable '{0}': MaxHP must be above 0, got {1}",
                       gameObject().Name(), MaxHP);
  currentHP_ = MaxHP;
  currentDamagePack_ = DamagePack(this, 0, 1);
  SetTriggerEnabled(true);
}

void Damageable::TakeDamage(float damageAmount) {
  const float h = currentHP_ - damageAmount;
  currentHP_ = h < 0 ? 0 : std::min(h, MaxHP);
  if (currentHP_ == 0) SetTriggerEnabled(false);
  RestartRevive();
  currentDamagePack_ = DamagePack(this, damageAmount, MaxHP > 0 ? currentHP_ / MaxHP : 0);
  HPChangedEvent.Invoke(currentDamagePack_);
}

void Damageable::TestDamage() {
  TakeDamage(5);
}

void Damageable::SetTriggerEnabled(bool enabled) const {
  if (engine::Collider* trigger = damageableTrigger.Get()) trigger->SetEnabled(enabled);
}

void Damageable::RestartRevive() {
  reviveAt_ = world().time().time + static_cast<double>(reviveInterval);
  // The handle is cleared when the countdown ends; only a deactivation stops it early, and
  // OnEnable notices that. (Asking the scheduler here would cost a search per hit.)
  if (!reviveTask_) reviveTask_ = StartTask(ReviveRoutine(), "revive");
}

void Damageable::OnEnable() {
  if (reviveTask_ && !IsTaskRunning(reviveTask_)) reviveTask_ = {};
}

// Equivalent to stopping and restarting a countdown on every hit: each wake-up first checks
// whether a later hit moved the revive time, and a hit during the lead time starts over.
engine::Task Damageable::ReviveRoutine() {
  const engine::TimeState& time = world().time();
  const double lead = beforeReviveAnimationDuration;
  for (;;) {
    do {
      co_await engine::WaitForSeconds(static_cast<float>(reviveAt_ - lead - time.time));
    } while (time.time + kTimeEpsilon < reviveAt_ - lead);
    const double reviveAt = reviveAt_;
    BeforReviveEvent.Invoke();
    co_await engine::WaitForSeconds(static_cast<float>(lead));
    if (reviveAt_ == reviveAt) break;
  }
  reviveTask_ = {};  // a hit from a listener below starts a fresh countdown
  AfterReviveEvent.Invoke();
  currentHP_ = MaxHP;
  currentDamagePack_ = DamagePack(this, 0, 1);
  HPChangedEvent.Invoke(currentDamagePack_);
  SetTriggerEnabled(true);
}
