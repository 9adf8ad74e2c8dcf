#include "game/decor/building_manager.h"

#include <utility>

BH_REFLECT(BuildingManager) {
  return engine::TypeBuilder<BuildingManager>("BuildingManager")
      .Operation("UnlockAction", &BuildingManager::UnlockAction)
      .Order(-100)
      .Build();
}

void BuildingManager::Awake() {
  if (!instance) instance = this;
}

void BuildingManager::AddUnlockAction(engine::Delegate<> action) {
  pendingUnlockActions.push_back(std::move(action));
}

void BuildingManager::UnlockAction() {
  // Taken out before they run, so an action that completes another building leaves its unlock
  // for the next call.
  std::vector<engine::Delegate<>> actions = std::move(pendingUnlockActions);
  pendingUnlockActions.clear();
  for (const engine::Delegate<>& action : actions)
    if (action) action();
}
