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
  lastUnlockAction = std::move(action);
}

void BuildingManager::UnlockAction() {
  // Cleared before it runs, so an action that completes another building may leave a new one.
  engine::Delegate<> action = std::move(lastUnlockAction);
  lastUnlockAction = {};
  if (action) action();
}
