/*
 * Stores the capacity level and applies the matching capacity to the pile and the label. A button
 * press writes the new level, tells the listeners and then refreshes; PlayerUpgradeEffect is such
 * a listener and plays its particles. UpgradePad works apart from both, showing and hiding the
 * panel as the player's colliders enter and leave.
 */
#include "game/vehicle/player_upgrade.h"

#include <algorithm>

#include <string>

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

int PlayerUpgrade::CapacityLevel() const {
  return engine::Store::GetInt(LevelKey(), 1);
}

void PlayerUpgrade::SetCapacityLevel(int level) {
  engine::Store::SetInt(LevelKey(), level);
}

// Needs a non-empty capacityList, which CapacityRefresh checks first: with no entries the clamp
// bounds would be reversed and there would be nothing to index. Levels count from 1, so with {10,
// 20, 30} level 2 reads index 1 and gives 20, while a stored 7 logs the error and gives 30.
int PlayerUpgrade::currentCapacity() const {
  const int count = static_cast<int>(capacityList.size());
  const int level = CapacityLevel();
  if (level < 1 || level > count) {
    engine::log::Error(
        "vehicle: PlayerUpgrade on '{0}': stored capacity level {1} is not in "
        "1..{2}",
        gameObject().Name(), level, count);
  }
  return capacityList[static_cast<size_t>(std::clamp(level, 1, count) - 1)];
}

void PlayerUpgrade::Awake() {
  CapacityRefresh();
}

void PlayerUpgrade::CapacityRefresh() {
  if (capacityList.empty()) {
    engine::log::Error("vehicle: PlayerUpgrade on '{0}' has an empty capacityList",
                       gameObject().Name());
    return;
  }
  if (!stackPlace) {
    engine::log::Error("vehicle: PlayerUpgrade on '{0}' has no stackPlace", gameObject().Name());
    return;
  }
  const int capacity = currentCapacity();
  stackPlace->ChangeCapacity(capacity);
  if (capacityText) {
    const bool max = CapacityLevel() >= static_cast<int>(capacityList.size());
    capacityText->text = "Capacity " + std::to_string(capacity) + (max ? " (max)" : "");
  }
}

void PlayerUpgrade::CapacityButton() {
  const int count = static_cast<int>(capacityList.size());
  if (CapacityLevel() == count) engine::log::Info(" >>> MAX capacity upgrade");
  // The level is raised first and limited afterwards: at 3 of 3 the store briefly holds 4 and then
  // 3 again. The inner max keeps the upper bound at 1 or more when the list is empty.
  SetCapacityLevel(CapacityLevel() + 1);
  SetCapacityLevel(std::clamp(CapacityLevel(), 1, std::max(count, 1)));
  // Listeners run before CapacityRefresh, so they see the new level while the pile still has its
  // old capacity.
  OnCapacityUpgradeDone.Invoke();
  engine::log::Info(" capacity upgrade Done,  level: {0}", CapacityLevel());
  CapacityRefresh();
}

void PlayerUpgradeEffect::Awake() {
  if (playerUpgrade)
    playerUpgrade->OnCapacityUpgradeDone.Add(this, &PlayerUpgradeEffect::Play);
  else
    engine::log::Error("vehicle: PlayerUpgradeEffect on '{0}' has no playerUpgrade",
                       gameObject().Name());
}

void PlayerUpgradeEffect::Play() {
  if (upgradeParticle) upgradeParticle->Play();
}

// Looks up through the parents because the collider that touches the pad may sit on a child of the
// object with the PlayerManager.
bool UpgradePad::IsPlayer(const engine::Collider& other) {
  return other.GetComponentInParent<PlayerManager>() != nullptr;
}

void UpgradePad::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  // Only the first collider opens the panel. With two on the pad, one leaving brings the count
  // from 2 to 1 and the panel stays until the second has left too.
  if (inside_++ == 0) UpgradePanel::ShowPanel();
}

void UpgradePad::OnTriggerExit(engine::Collider& other) {
  // An exit with nothing counted is ignored, so inside_ cannot go negative and spoil the next
  // entry.
  if (!IsPlayer(other) || inside_ == 0) return;
  if (--inside_ == 0) UpgradePanel::HidePanel();
}

BH_REFLECT(PlayerUpgrade) {
  return engine::TypeBuilder<PlayerUpgrade>("PlayerUpgrade")
      .Field<&PlayerUpgrade::saveKey>("saveKey")
      .Field<&PlayerUpgrade::capacityList>("capacityList")
      .Field<&PlayerUpgrade::stackPlace>("stackPlace")
      .Field<&PlayerUpgrade::capacityText>("capacityText")
      .Operation("CapacityButton", &PlayerUpgrade::CapacityButton)
      .Build();
}

BH_REFLECT(PlayerUpgradeEffect) {
  return engine::TypeBuilder<PlayerUpgradeEffect>("PlayerUpgradeEffect")
      .Field<&PlayerUpgradeEffect::playerUpgrade>("playerUpgrade")
      .Field<&PlayerUpgradeEffect::upgradeParticle>("upgradeParticle")
      .Build();
}

BH_REFLECT(UpgradePad) {
  return engine::TypeBuilder<UpgradePad>("UpgradePad").Build();
}
