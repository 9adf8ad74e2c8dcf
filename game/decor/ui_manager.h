#pragma once
// UIManager: switches between the normal game view and the decoration view, and opens the
// decoration start menu of a finished building.
//
//   UIManager::instance->OpenDecorStartMenu(room);   // shows the menu, builds the room
//   // the menu's button: HideDecorStartMenu, then DecorViewActivation (to the decoration view)
//   // the close button at the end of decorating: DecorViewActivation (back; runs the unlock)
//
// The first object of `gameObjecets` tells which view is shown. Coming back to the normal
// view runs BuildingManager's pending unlocks once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class BuildingManager;
class DecorManager;
class DecorRoom;

class UIManager : public engine::Component {
  BH_OBJECT(UIManager, engine::Component)

  /// The live manager: the first one created stays while it lives.
  static inline engine::Ref<UIManager> instance;

  // Designer inputs.
  /// Holder of the pending unlock.
  engine::Ref<BuildingManager> buildingManager;
  /// Builds the room.
  engine::Ref<DecorManager> decorManager;
  /// The decoration start menu.
  engine::Ref<engine::GameObject> decorStartMenu;
  /// The objects of the normal game view.
  std::vector<engine::Ref<engine::GameObject>> gameObjecets;
  /// The objects of the decoration view (the choice panel and progress display among them).
  std::vector<engine::Ref<engine::GameObject>> decorObjects;

  /// Whether the start menu is shown (the sites hold back their camera views meanwhile).
  bool IsDecorStartMenuActive() const;
  /// Whether the decoration view is shown (the first object of `gameObjecets` is hidden).
  bool IsDecorViewActive() const;
  /// Seconds from the end of the last visit to the decoration view to `now` (a large number
  /// when there was none).
  double SecondsSinceDecorView(double now) const { return now - lastViewEnd_; }
  /// Shows the start menu, then builds a copy of `room`.
  /// `saveKey`: where the room's choices are kept (the building's key; empty: not kept).
  void OpenDecorStartMenu(DecorRoom* room, const std::string& saveKey = {});
  /// Hides the start menu (wired to the menu's button).
  void HideDecorStartMenu();
  /// Switches to the other view; coming back to the normal view runs the pending unlocks.
  void DecorViewActivation();

  void Awake() override;

 private:
  double lastViewEnd_ = -1e9;
};
