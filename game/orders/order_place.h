#pragma once
// OrderPlace: the spot in front of a building site where the vehicle hands over resources.
// While the vehicle stands in the place's volume a delivery pass ("CollectResources") runs:
// each step takes one item per part that the vehicle holds (or, with
// `isGetAllResourceAtOnce`, every part's whole rest, and only when all of it is there),
// lowers the missing counts, sends the items flying into the panel's part elements and
// reports the step to the order manager; then it waits `collectDelayCurve`(time spent). A
// step that takes nothing ends the pass, reporting the completion when the order is
// finished. The first step comes at once on entering.
//
// Each step stores its writes in one store group: the items leave the stored inventory and
// are credited to the stored order together, and a completion stores the next level, the next
// order and the site's flags together, so a killed game keeps all of a step or none of it.
//
// Only colliders whose object carries a StackPlace (the vehicle's pile) start a pass; other
// colliders in the volume are ignored. A site without an order to serve takes nothing.
#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "engine/tasks/task.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_provider.h"
#include "game/orders/order_ui_manager.h"
#include "game/shell/trigger_helper.h"

class OrderPlace : public engine::Component {
  BH_OBJECT(OrderPlace, engine::Component)

  // Designer inputs, in declaration order.
  /// The site's completion handler; its show notification restarts a delivery.
  engine::Ref<OrderCompletion> orderCompletion;
  /// Takes the items from the vehicle.
  engine::Ref<OrderProvider> orderResource;
  engine::Ref<OrderManager> orderManager;
  /// The panel whose elements are the items' landing slots.
  engine::Ref<OrderUIManager> orderUIManager;
  /// The collider inside the volume now; empty when none.
  engine::Ref<engine::Collider> orderFillerCollider;
  /// Seconds before the next step, as a function of the seconds already spent in the pass.
  engine::AnimationCurve collectDelayCurve;
  /// Forwards the volume's enter and leave notifications.
  engine::Ref<TriggerHelper> triggerHelper;
  /// Take every part's whole rest in one step, and only when all of it can be taken.
  bool isGetAllResourceAtOnce = false;

  void Awake() override;

  /// The manager's current order (null when the site has none).
  OrderInfo* CurrentOrderInfo() const;
  void EnterTrigger(engine::Collider* collider);
  void ExitTrigger(engine::Collider* collider);
  /// Starts a new pass when a collider is remembered.
  void StartAgain();
  /// Whether every part can be taken in its whole missing amount now.
  bool IsAllResrouceAvailable() const;

 private:
  engine::Task CollectResources();
  /// One step over the parts; true when anything was taken.
  bool TakeStep(OrderInfo& order);
  // One step with its stored writes in one group; false when the pass ends.
  bool DeliverStep(OrderInfo& order, OrderManager& manager);
};
