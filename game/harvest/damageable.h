#pragma once
// Damageable: an object with health that the vehicle's tools wear down (a tree, a rock, a
// ruin). Every change of health raises HPChangedEvent with a DamagePack; listeners on the same
// object turn it into model swaps and shakes (DamageableGraphic) or released items
// (DamageableResource). The hit volume (`damageableTrigger`) is off while health is 0.
//
// Every TakeDamage, a zero or a repeated one included, restarts the revive countdown: after
// `reviveInterval` seconds without a hit the object is back at full health, with
// BeforReviveEvent `beforeReviveAnimationDuration` seconds before and AfterReviveEvent at the
// revive (before health is restored). The countdown is one long-lived task that follows the
// latest hit, so steady hits cost no allocation.
//
// The object names the tool it needs through `damagerToolTemplate` (a tool template; only its
// ToolName is read). Missing it, or a MaxHP of 0 or less, is a content error logged at wake.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "engine/tasks/task.h"
#include "game/harvest/damage_pack.h"

class DamagerTool;

class Damageable : public engine::Component {
  BH_OBJECT(Damageable, engine::Component)

  // Designer inputs, in declaration order (events interleaved as declared).
  /// The tool this object requires (a template); only its ToolName is used.
  engine::Ref<DamagerTool> damagerToolTemplate;
  /// Full health.
  float MaxHP = 100;
  /// Seconds from the last hit until the object is back at full health.
  float reviveInterval = 10;
  /// After every change of health, revives included.
  engine::Event<DamagePack> HPChangedEvent;
  /// `beforeReviveAnimationDuration` seconds before a revive.
  engine::Event<> BeforReviveEvent;
  /// At the revive, before health is restored.
  engine::Event<> AfterReviveEvent;
  /// Lead time of BeforReviveEvent, seconds.
  float beforeReviveAnimationDuration = 1;
  /// The object's hit volume: on while health is above 0.
  engine::Ref<engine::Collider> damageableTrigger;

  float CurrentHP() const { return currentHP_; }
  /// The required tool's name; empty when no tool template is set.
  const std::string& DamagerToolName() const;
  const DamagePack& currentDamagePack() const { return currentDamagePack_; }
  void SetCurrentDamagePack(const DamagePack& pack) { currentDamagePack_ = pack; }
  /// Handle of the running revive task; tests false when none runs.
  const engine::TaskHandle& reviveTask() const { return reviveTask_; }

  /// Lowers health by `damageAmount` (a negative amount heals, up to full), switches the hit
  /// volume off at 0, restarts the revive countdown and raises HPChangedEvent.
  virtual void TakeDamage(float damageAmount);
  /// Designer's test operation: TakeDamage(5).
  void TestDamage();

  void Awake() override;
  void OnEnable() override;

 protected:
  void SetTriggerEnabled(bool enabled) const;
  float currentHP_ = 0;
  DamagePack currentDamagePack_;

 private:
  void RestartRevive();
  engine::Task ReviveRoutine();

  engine::TaskHandle reviveTask_;
  double reviveAt_ = 0;  // game time of the revive for the latest hit
};
