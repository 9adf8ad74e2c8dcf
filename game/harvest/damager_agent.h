#pragma once
// DamagerAgent: the vehicle's harvesting brain. Its tools (DamagerTool children) register at
// wake. A damageable entering the detector volume (`damageableDetectorTrigger`) makes the
// agent show the tool that damageable names and hide the others, locked or not. Damageables
// inside the shown tool's reach volume are kept in `damageablesInRange`, in order of entry;
// one leaves on exit from the reach volume or when its health reaches 0, and comes back only
// by entering again. After every change of that list the agent raises
// OnInRangeDamageableChangeEvent with the count; DamagerEffect then runs OnDamage every frame.
//
// The list is not cleared when the tool changes: damageables that need another tool stay in it
// (and are passed over by the damage step) until they leave. The damage step walks the list so
// that a damageable dropping out during its own hit does not make the next one miss its hit.
//
// Log lines: "OnInRangeDamageablesChanged 111  count: {0}" after each change, and
// "OnDamageableExit  name: <object>" for each one leaving. A damageable naming a tool that is
// not registered is reported with one error line (once per damageable) and never worked; one
// naming no tool at all was reported by itself at wake.
//
// Physics layers (GameLayers): the detector sits on kDetector and the reach volumes on
// kToolReach; both meet only the damageables' hit volumes on kDamageable.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damager_agent_animator.h"
#include "game/harvest/damager_tool.h"
#include "game/shell/trigger_helper.h"

class DamagerAgent : public engine::Component {
  BH_OBJECT(DamagerAgent, engine::Component)

  // Designer inputs and notifications, in declaration order.
  engine::Ref<DamagerAgentAnimator> damagerAgentAnimator;
  /// Once per damageable per damage step that lands.
  engine::Event<> OnHitEvent;
  /// The registered tools by name.
  std::unordered_map<std::string, engine::Ref<DamagerTool>> damagerToolsDic;
  /// The volume that decides which tool is shown.
  engine::Ref<TriggerHelper> damageableDetectorTrigger;
  /// After the in-reach list changed, when the player may hit.
  engine::Event<> DamagerToolChangedEvent;
  /// The number in reach after every change of the list.
  engine::Event<int32_t> OnInRangeDamageableChangeEvent;
  /// Master switch for damage.
  bool CanDamage = true;
  /// Damageables inside the shown tool's reach, in order of entry.
  std::vector<engine::Ref<Damageable>> damageablesInRange;
  /// When false, hits land with zero damage.
  bool capacityAvailability = true;

  DamagerTool* CurrentDamagerTool() const { return currentDamagerTool_.Get(); }
  /// A live current tool that is unlocked, and CanDamage.
  bool HasActiveTool() const;

  /// Registers a tool (each tool calls it at wake): listens to its reach volume and hides it.
  void AddDamagerTool(DamagerTool& damagerTool);
  /// One damage step: every damageable in reach takes the current tool's hit with `factor`.
  void OnDamage(float factor);

  void Awake() override;

 private:
  void OnDetectorEnter(engine::Collider* other);
  void OnReachEnter(engine::Collider* other);
  void OnReachExit(engine::Collider* other);
  void OnDamageableHPChanged(DamagePack pack);
  void RemoveInRange(Damageable& damageable);
  void OnInRangeDamageablesChanged();
  bool IsInRange(const Damageable& damageable) const;
  /// False the first time it is asked about `damageable`, true afterwards.
  bool WasReported(const Damageable& damageable);

  engine::Ref<DamagerTool> currentDamagerTool_;
  std::vector<engine::ObjectId> reported_;  // damageables whose tool is missing, logged once
};
