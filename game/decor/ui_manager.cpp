/*
 * Swaps two sets of objects to change view and passes room building on to the DecorManager. No
 * separate view flag is kept: the query and the switch both read the active state of the first
 * gameObjecets entry, so that entry must exist for switching to work. The start menu is shown and
 * hidden independently of the view.
 */
#include "game/decor/ui_manager.h"

#include "engine/core/world.h"

#include "engine/log/log.h"
#include "game/decor/building_manager.h"
#include "game/decor/decor_manager.h"

BH_REFLECT(UIManager) {
  return engine::TypeBuilder<UIManager>("UIManager")
      .Field<&UIManager::buildingManager>("buildingManager")
      .Required<&UIManager::decorManager>("decorManager")
      .Field<&UIManager::decorStartMenu>("decorStartMenu")
      .Field<&UIManager::gameObjecets>("gameObjecets")
      .Field<&UIManager::decorObjects>("decorObjects")
      .Operation("HideDecorStartMenu", &UIManager::HideDecorStartMenu)
      .Operation("DecorViewActivation", &UIManager::DecorViewActivation)
      .Order(-100)
      .Build();
}

void UIManager::Awake() {
  if (!instance) instance = this;
}

bool UIManager::IsDecorStartMenuActive() const {
  const engine::GameObject* menu = decorStartMenu.Get();
  return menu && menu->activeSelf();
}

bool UIManager::IsDecorViewActive() const {
  const engine::GameObject* first = gameObjecets.empty() ? nullptr : gameObjecets.front().Get();
  // An empty list or an empty first entry counts as the normal view.
  return first && !first->activeSelf();
}

void UIManager::OpenDecorStartMenu(DecorRoom* room, const std::string& saveKey) {
  if (engine::GameObject* menu = decorStartMenu.Get()) menu->SetActive(true);
  if (DecorManager* manager = decorManager.Get()) manager->CreateRoom(room, saveKey);
}

void UIManager::HideDecorStartMenu() {
  if (engine::GameObject* menu = decorStartMenu.Get()) menu->SetActive(false);
}

void UIManager::DecorViewActivation() {
  const engine::GameObject* first = gameObjecets.empty() ? nullptr : gameObjecets.front().Get();
  if (!first) {
    engine::log::Error("decor: UIManager '{0}': gameObjecets has no first object", Name());
    return;
  }
  // Read once before the loops, because the first loop changes the object it comes from. If that
  // object is active, the value is true: gameObjecets go inactive and decorObjects active.
  const bool gameViewShown = first->activeSelf();
  for (const engine::Ref<engine::GameObject>& object : gameObjecets)
    if (engine::GameObject* o = object.Get()) o->SetActive(!gameViewShown);
  for (const engine::Ref<engine::GameObject>& object : decorObjects)
    if (engine::GameObject* o = object.Get()) o->SetActive(gameViewShown);
  // The end time is stored before the unlocks run, so SecondsSinceDecorView already counts from
  // this visit during them.
  if (!gameViewShown) {
    lastViewEnd_ = world().time().time;
    if (BuildingManager* buildings = buildingManager.Get()) buildings->UnlockAction();
  }
}
