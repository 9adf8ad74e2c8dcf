#pragma once
// BuildingCreate: the staged model of a building site. `fbxList` holds one object per stage,
// from the first stage to the finished building; exactly the stage for the current order's
// progress is shown: none at 0, then stage floor((n − 1) × progress), so the finished model
// appears only at 1. It follows the order manager's delivery steps and completion. A site
// whose completion is stored shows the finished building whatever its current order says (a
// repeatable site serves a fresh order after its last one; a save may hold no snapshot).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/orders/order_manager.h"

class BuildingCreate : public engine::Component {
  BH_OBJECT(BuildingCreate, engine::Component)

  /// The stage models, first stage to finished building.
  std::vector<engine::Ref<engine::GameObject>> fbxList;
  /// Whose current order drives the stage.
  engine::Ref<OrderManager> orderManager;
  /// Raised each time a model is shown, with that model.
  engine::Event<engine::GameObject*> OnChangeFbx;

  /// Shows the current stage, then follows the manager's steps and completion.
  void Start() override;
  /// Shows the stage for the manager's current progress (no model without an order).
  void ProgressionRefresh();
  /// Shows the stage for a progress in 0 to 1 (values outside are clamped to the list).
  void FbxRefresh(float perc);
  /// True while Start shows the stage the stored progress reached (no delivery made it).
  bool IsRestoring() const { return restoring_; }

 private:
  bool restoring_ = false;
};
