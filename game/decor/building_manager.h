#pragma once
// BuildingManager: holds the one pending unlock of a finished building that opened a
// decoration room. The unlock runs when the player leaves the decoration view (UIManager's
// DecorViewActivation) or when UnlockAction is called; a new pending action replaces an
// earlier one, which then never runs.
//
//   // a completed site with a room:
//   buildingManager->AddUnlockAction(engine::Delegate<>::Owned(this, [this] { CompleteAction();
//   }));
//
// An action owned by an object that was destroyed meanwhile is skipped.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class BuildingManager : public engine::Component {
  BH_OBJECT(BuildingManager, engine::Component)

  /// The live manager: the first one created stays while it lives.
  static inline engine::Ref<BuildingManager> instance;

  /// The pending unlock; empty when none.
  engine::Delegate<> lastUnlockAction;

  /// Makes `action` the pending unlock, replacing any earlier one.
  void AddUnlockAction(engine::Delegate<> action);
  /// Runs the pending unlock if there is one, then clears it.
  void UnlockAction();
  bool HasUnlockAction() const { return static_cast<bool>(lastUnlockAction); }

  void Awake() override;
};
