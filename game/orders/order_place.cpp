/*
 * Moves items from a vehicle in the place's volume into the site's current order, one timed step
 * after another. EnterTrigger remembers the collider and starts the CollectResources task;
 * ExitTrigger stops it, and StartAgain starts it anew for the same collider. Each round calls
 * DeliverStep, which lets TakeStep lower the missing counts and draw items through the provider,
 * then tells the order manager that something arrived or that the order is done. The remembered
 * collider also tells the provider which pile to draw from.
 */
#include "game/orders/order_place.h"

#include "engine/core/game_object.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/setting.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(OrderPlace) {
  return engine::TypeBuilder<OrderPlace>("OrderPlace")
      .Field<&OrderPlace::orderCompletion>("orderCompletion")
      .Required<&OrderPlace::orderResource>("orderResource")
      .Required<&OrderPlace::orderManager>("orderManager")
      .Field<&OrderPlace::orderUIManager>("orderUIManager")
      .Field<&OrderPlace::collectDelayCurve>("collectDelayCurve")
      .Required<&OrderPlace::triggerHelper>("triggerHelper")
      .Field<&OrderPlace::isGetAllResourceAtOnce>("isGetAllResourceAtOnce")
      .Operation("StartAgain", &OrderPlace::StartAgain)
      .Build();
}

void OrderPlace::Awake() {
  if (TriggerHelper* trigger = triggerHelper.Get()) {
    trigger->EnterTriggerEvent.Add(this, &OrderPlace::EnterTrigger);
    trigger->ExitTriggerEvent.Add(this, &OrderPlace::ExitTrigger);
  }
  // A vehicle still standing in the volume after a completion causes no new enter notification, so
  // the show event restarts the delivery.
  if (OrderCompletion* completion = orderCompletion.Get())
    completion->OnOrderShowEvent.Add(this, &OrderPlace::StartAgain);
}

OrderInfo* OrderPlace::CurrentOrderInfo() const {
  const OrderManager* manager = orderManager.Get();
  return manager ? manager->CurrentOrderInfo() : nullptr;
}

void OrderPlace::EnterTrigger(engine::Collider* collider) {
  if (collider == nullptr || collider->gameObject().GetComponent<StackPlace>() == nullptr) return;
  orderFillerCollider = collider;
  StartTask(CollectResources(), "CollectResources");
}

void OrderPlace::ExitTrigger(engine::Collider* collider) {
  // Another collider leaving must not end the pass of the remembered one.
  if (collider == nullptr || collider != orderFillerCollider.Get()) return;
  StopTasks("CollectResources");
  orderFillerCollider = nullptr;
}

void OrderPlace::StartAgain() {
  if (orderFillerCollider) StartTask(CollectResources(), "CollectResources");
}

bool OrderPlace::IsAllResrouceAvailable() const {
  const OrderInfo* order = CurrentOrderInfo();
  const OrderProvider* provider = orderResource.Get();
  if (order == nullptr || provider == nullptr) return false;
  const engine::Collider* collider = orderFillerCollider.Get();
  for (const OrderInfoPart& part : order->orderList)
    if (!provider->IsResourceAvailable(collider, part.resourceItem.Get(),
                                       part.currentResourceCount))
      return false;
  return true;
}

engine::Task OrderPlace::CollectResources() {
  float spent = 0;
  // Read once per pass: in at-once mode a shortfall ends the pass before its first step, and goods
  // gained later count only for a new pass.
  const bool allAvailable = IsAllResrouceAvailable();
  for (;;) {
    if (isGetAllResourceAtOnce && !allAvailable) co_return;
    if (const PlayerManager* player = PlayerManager::instance.Get();
        player && !player->canDropResources) {
      // This wait adds nothing to `spent`, and the order and manager are read again after it.
      co_await engine::NextFrame();
      continue;
    }
    OrderInfo* order = CurrentOrderInfo();
    OrderManager* manager = orderManager.Get();
    if (order == nullptr || manager == nullptr) co_return;
    if (!DeliverStep(*order, *manager)) co_return;
    // With a curve giving 0.3 at 0 and 0.2 at 0.3, steps come at about 0, 0.3 and 0.5 seconds.
    const float delay = collectDelayCurve.Evaluate(spent);
    spent += delay;
    co_await engine::WaitForSeconds(delay);
  }
}

bool OrderPlace::DeliverStep(OrderInfo& order, OrderManager& manager) {
  engine::Store::Group step;
  if (!TakeStep(order)) {
    // Taking one item per part, missing counts 2 and 1 become 1 and 0, then 0 and 0; the third
    // step takes nothing and reports the completion.
    if (order.isOrderFinished()) manager.OnOrderCompletion(&order);
    return false;
  }
  manager.OnResourceRecieved(&order);
  Setting::Vibrate(Setting::kDeliveryPulse);
  return true;
}

bool OrderPlace::TakeStep(OrderInfo& order) {
  OrderProvider* provider = orderResource.Get();
  if (provider == nullptr) return false;
  const engine::Collider* collider = orderFillerCollider.Get();
  const OrderUIManager* panel = orderUIManager.Get();
  bool took = false;
  for (size_t i = 0; i < order.orderList.size(); ++i) {
    OrderInfoPart& part = order.orderList[i];
    const int32_t amount = isGetAllResourceAtOnce ? part.currentResourceCount : 1;
    // A part with nothing missing must be skipped: in at-once mode its amount would be 0, and
    // counting that as taken could keep the pass from ending.
    if (part.currentResourceCount <= 0 ||
        !provider->IsResourceAvailable(collider, part.resourceItem.Get(), amount))
      continue;
    part.currentResourceCount -= amount;
    Korvale::Stacking::StackTransform* slot =
        panel ? panel->GetPackTransform(static_cast<int32_t>(i)) : nullptr;
    provider->DropResource(collider, part.resourceItem.Get(), slot, amount);
    took = true;
  }
  return took;
}
