#pragma once
// BuildingManager: holds the pending unlocks of finished buildings that opened a decoration
// room. They run when the player leaves the decoration view (UIManager's DecorViewActivation)
// or when UnlockAction is called, all of them, in the order the buildings completed: a
// building that completes while another's unlock waits adds its own behind it, so no site's
// successors stay hidden.
//
//   // a completed site with a room:
//   buildingManager->AddUnlockAction(engine::Delegate<>::Owned(this, [this] { CompleteAction();
//   }));
//
// An action owned by an object that was destroyed meanwhile is skipped.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class BuildingManager : public engine::Component {
  BH_OBJECT(BuildingManager, engine::Component)

  /// The live manager: the first one created stays while it lives.
  static inline engine::Ref<BuildingManager> instance;

  /// The pending unlocks, oldest first; empty when none.
  std::vector<engine::Delegate<>> pendingUnlockActions;

  /// Adds `action` behind the pending unlocks.
  void AddUnlockAction(engine::Delegate<> action);
  /// Runs every pending unlock in the order they were added, then clears them. An unlock added
  /// while they run waits for the next call.
  void UnlockAction();
  bool HasUnlockAction() const { return !pendingUnlockActions.empty(); }

  void Awake() override;
};
