#pragma once
// SellMarket: buys whatever the vehicle carries. While the vehicle's pile stands in the
// counter's trigger volume (`inputTriggerHelper`) and no finger is on the screen, the vehicle's
// top item, of any kind, flies to the drop point and is destroyed there; for each one, one cash
// item is made at `cashDropPoint` and flies onto the market's cash pile. Selling goes on only
// while the cash pile has more than 10 free cells (cash still on its way is not counted).
//
// A cash item that finds the cash pile full waits at the drop point and joins the pile as soon
// as a cell frees (PileInlet). A collider without a StackPlace starts nothing.
//
// Configuration: every designer field must be set; a missing one is logged once at creation
// naming the object and the field, and the market then sells nothing.
#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/stations/pile_inlet.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

class ResourceItem;
class StackPlace;
class TriggerHelper;

class SellMarket : public engine::Component {
  BH_OBJECT(SellMarket, engine::Component)

  /// Selling needs more than this many free cells in the cash pile.
  static constexpr int32_t kCashPileMargin = 10;

  // Designer inputs, in declaration order.
  /// Seconds already spent waiting between items → seconds of the next wait.
  engine::AnimationCurve collectResourceCurve;
  /// The drop point sold items fly to.
  engine::Ref<Korvale::Stacking::StackTransform> deployTransform;
  /// The cash item made per sold item.
  engine::Ref<ResourceItem> resourceItem_cash;
  engine::Ref<StackPlace> cashStackPlace;
  /// Where new cash items are made (as its children, at the template's local placement).
  engine::Ref<engine::Transform> cashDropPoint;
  engine::Ref<TriggerHelper> inputTriggerHelper;

  /// The selling task started by the latest entry.
  engine::TaskHandle deployResourcesTask;

  void EnterTrigger(engine::Collider* other);
  void ExitTrigger(engine::Collider* other);
  /// End of a sold item's flight: destroys it and makes its cash item.
  void OnResourceReachDestination(ResourceItem* resourceItem);

  /// Cash items waiting for room in the cash pile.
  size_t WaitingCashCount() const { return cashInlet_.WaitingCount(); }

  void Awake() override;

 private:
  engine::Delegate<ResourceItem*> ReachDestinationListener();
  engine::Task DeployResources(engine::Ref<StackPlace> source);
  void OnCashTaken(ResourceItem* resourceItem);

  stations::PileInlet cashInlet_;
  bool configured_ = false;
};
