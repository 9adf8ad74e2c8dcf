#pragma once
// DamagerTool: one tool on the vehicle (cutter, miner, hand), on a child object of the
// DamagerAgent. At wake it registers with the nearest agent among its ancestors, which hides
// it; the agent shows it when a damageable that names it comes near. While shown, its reach
// volume (`effectAreaTrigger`) tells the agent what is in reach, and each damage step deals
// `DamagePower` × frame time to a damageable that needs this tool, if the tool is unlocked.
//
// The unlock flag (IsActive) is stored under ToolName + "_isActive" (1 true, 0 false) and
// reads `defaultUnlocked` when nothing is stored. It is read once at wake and kept: the damage
// step asks for it every frame, and only SetIsActive writes it.
//
// Hide(isFastHide) hides the object on the next frame (fast) or after 2 s; Show() cancels a
// pending hide. Tools with `isHideable` false never hide.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/shell/trigger_helper.h"

class Damageable;
class DamagerAgent;

class DamagerTool : public engine::Component {
  BH_OBJECT(DamagerTool, engine::Component)

  // Designer inputs, in declaration order.
  /// Unique per agent; damageables name their tool by it.
  std::string ToolName;
  /// Damage per second of contact.
  int32_t DamagePower = 10;
  bool isHideable = true;
  /// The unlock flag's value when nothing is stored.
  bool defaultUnlocked = true;
  /// The tool's reach volume.
  engine::Ref<TriggerHelper> effectAreaTrigger;

  /// The agent found among the tool's ancestors at wake.
  DamagerAgent* GetDamagerAgent() const;
  TriggerHelper* EffectAreaTrigger() const { return effectAreaTrigger.Get(); }

  /// The unlock flag (stored per tool name).
  bool IsActive() const { return isActive_; }
  void SetIsActive(bool value);
  /// Two tools are equal when their names are.
  bool Equals(const DamagerTool& other) const { return ToolName == other.ToolName; }

  /// One hit on `damageable` with the agent's current tool: nothing unless the damageable needs
  /// that tool and it is unlocked; else OnHitEvent, then DamagePower × factor of damage (0 when
  /// the agent's capacityAvailability is off).
  void OnDamage(Damageable& damageable, float factor);
  void Show();
  void Hide(bool isFastHide);
  /// True while a hide is pending.
  bool IsHiding() const { return IsTaskRunning(hideTask_); }

  void Awake() override;

 private:
  engine::Task HideRoutine(float delay);

  engine::Ref<DamagerAgent> damagerAgent_;
  engine::TaskHandle hideTask_;
  std::string unlockKey_;
  bool isActive_ = true;
};
