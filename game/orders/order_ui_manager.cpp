/*
 * Shows the current order as a row of elements, one per part, and plays the panel's clips as
 * orders and vehicles come and go. ShowOrder rebuilds the row for a new order, while Refresh
 * updates the existing elements after a delivery step. Both work on orderpackList, whose positions
 * are matched with the order's parts; GetPackTransform uses the same positions to find where
 * delivered items land. The trigger handlers open the panel at once and close it through a delayed
 * task, which a quick return cancels.
 */
#include "game/orders/order_ui_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"

BH_REFLECT(OrderUIManager) {
  return engine::TypeBuilder<OrderUIManager>("OrderUIManager")
      .Field<&OrderUIManager::orderCompletion>("orderCompletion")
      .Required<&OrderUIManager::uiParent>("uiParent")
      .Required<&OrderUIManager::orderPack>("orderPack")
      .Required<&OrderUIManager::orderManager>("orderManager")
      .Field<&OrderUIManager::anim>("anim")
      .Field<&OrderUIManager::animName_open>("animName_open")
      .Field<&OrderUIManager::animName_close>("animName_close")
      .Field<&OrderUIManager::animName_endOrder>("animName_endOrder")
      .Field<&OrderUIManager::animName_startOrder>("animName_startOrder")
      .Field<&OrderUIManager::animName_bounce>("animName_bounce")
      .Field<&OrderUIManager::areaTrigger>("areaTrigger")
      .Field<&OrderUIManager::isAlwaysShow>("isAlwaysShow")
      .Field<&OrderUIManager::delayToClose>("delayToClose")
      .Field<&OrderUIManager::packSpacing>("packSpacing")
      .Operation("ShowOrder", &OrderUIManager::ShowOrder)
      .Operation("Refresh", &OrderUIManager::Refresh)
      .Build();
}

void OrderUIManager::Awake() {
  // Elements already placed under the parent are collected too, so the first ShowOrder removes
  // them instead of leaving them beside the new row.
  if (engine::Transform* parent = uiParent.Get()) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (OrderPack* pack = parent->GetChild(i)->gameObject().GetComponent<OrderPack>())
        orderpackList.emplace_back(pack);
  }
  if (OrderCompletion* completion = orderCompletion.Get())
    completion->OnOrderShowEvent.Add(this, &OrderUIManager::ShowOrder);
  if (OrderManager* manager = orderManager.Get()) {
    manager->OnResourceRecieveEvent.Add(this, &OrderUIManager::Refresh);
    manager->OnOrderCompletedEvent.Add(this, &OrderUIManager::OnOrderCompleted);
  }
  if (TriggerHelper* area = areaTrigger.Get()) {
    area->EnterTriggerEvent.Add(this, &OrderUIManager::EnterTrigger);
    area->ExitTriggerEvent.Add(this, &OrderUIManager::ExitTrigger);
  }
}

// The first build waits for Start because the order manager sets up its current order in its own
// Awake, which may run after this panel's.
void OrderUIManager::Start() {
  ShowOrder();
}

void OrderUIManager::ShowOrder() {
  // Old elements go immediately, before the new ones are made under the same parent; the check
  // skips those already destroyed.
  for (const engine::Ref<OrderPack>& pack : orderpackList)
    if (OrderPack* live = pack.Get()) world().DestroyImmediate(&live->gameObject());
  orderpackList.clear();
  reportedMissingElements_ = false;
  const OrderManager* manager = orderManager.Get();
  const OrderInfo* order = manager ? manager->CurrentOrderInfo() : nullptr;
  const OrderPack* element = orderPack.Get();
  if (order && element) {
    const size_t count = order->orderList.size();
    for (size_t i = 0; i < count; ++i) {
      OrderPack* pack = element->Create(uiParent.Get(), order->orderList[i]);
      if (pack == nullptr) continue;
      PlaceInRow(*pack, i, count);
      orderpackList.emplace_back(pack);
    }
  }
  PlayClip(animName_startOrder);
}

void OrderUIManager::PlaceInRow(OrderPack& pack, size_t index, size_t count) {
  // Zero spacing leaves each element where its creation put it.
  if (packSpacing == 0.0f) return;
  // Centres the row on x = 0: three elements at spacing 100 get -100, 0 and 100, two get -50 and
  // 50. The count must be at least 1, since the unsigned subtraction would wrap at 0; the loop in
  // ShowOrder ensures this.
  const float x = (static_cast<float>(index) - 0.5f * static_cast<float>(count - 1)) * packSpacing;
  engine::GameObject& go = pack.gameObject();
  float y = 0;
  if (auto* rect = go.GetComponent<engine::RectTransform>()) {
    rect->anchoredPosition.x = x;
    y = rect->anchoredPosition.y;
  }
  go.transform().SetLocalPosition({x, y, 0});
}

void OrderUIManager::Refresh() {
  const OrderManager* manager = orderManager.Get();
  const OrderInfo* order = manager ? manager->CurrentOrderInfo() : nullptr;
  if (order == nullptr) return;
  const size_t parts = order->orderList.size();
  const size_t count = std::min(parts, orderpackList.size());
  for (size_t i = 0; i < count; ++i)
    if (OrderPack* pack = orderpackList[i].Get()) pack->Refresh(order->orderList[i]);
  // Refresh runs after every delivery step that took something, so the flag limits this to one
  // line until ShowOrder resets it. Five parts with three elements are logged as parts 4 to 5 not
  // shown.
  if (parts > count && !reportedMissingElements_) {
    reportedMissingElements_ = true;
    const engine::Transform* parent = transform().parent();
    engine::log::Error(
        "orders: order panel '{0}' has {1} elements for an order of {2} parts; parts {3} to {2} "
        "are not shown",
        parent ? parent->gameObject().Name() + "/" + gameObject().Name() : gameObject().Name(),
        count, parts, count + 1);
  }
}

void OrderUIManager::OnOrderCompleted() {
  PlayClip(animName_endOrder);
}

void OrderUIManager::EnterTrigger(engine::Collider* /*collider*/) {
  const OrderManager* manager = orderManager.Get();
  const OrderInfo* order = manager ? manager->CurrentOrderInfo() : nullptr;
  // Leaving here keeps isPlayerInside false, so the matching exit starts no close either. An order
  // finished after entry does not stop the later close.
  if (order == nullptr || order->isOrderFinished()) return;
  isPlayerInside = true;
  // A pending close means the panel has not been closed yet, so it bounces instead of opening
  // again.
  if (IsTaskRunning(closeTask)) {
    StopTask(closeTask);
    PlayClip(animName_bounce);
    return;
  }
  if (!isAlwaysShow) PlayClip(animName_open);
}

void OrderUIManager::ExitTrigger(engine::Collider* /*collider*/) {
  if (!isPlayerInside) return;
  isPlayerInside = false;
  closeTask = StartTask(DelayToClose(), "DelayToClose");
}

engine::Task OrderUIManager::DelayToClose() {
  co_await engine::WaitForSeconds(static_cast<float>(delayToClose));
  // Cleared once the wait is over, so the next entry takes the opening path rather than the
  // bounce.
  closeTask = {};
  if (!isAlwaysShow) PlayClip(animName_close);
}

Korvale::Stacking::StackTransform* OrderUIManager::GetPackTransform(int32_t index) const {
  if (index >= 0 && static_cast<size_t>(index) < orderpackList.size())
    if (const OrderPack* pack = orderpackList[static_cast<size_t>(index)].Get())
      return pack->GetComponent<Korvale::Stacking::StackTransform>();
  // Without a live element at that index, items land on the row's parent; if that has no
  // StackTransform either, the result is null and the provider destroys the item on the spot.
  const engine::Transform* parent = uiParent.Get();
  return parent ? parent->gameObject().GetComponent<Korvale::Stacking::StackTransform>() : nullptr;
}

void OrderUIManager::PlayClip(const std::string& clip) {
  // An empty name switches that clip off without an error; a missing animation component is also
  // passed over silently, and only a failed Play is logged.
  if (clip.empty()) return;
  if (engine::Animation* player = anim.Get(); player && !player->Play(clip))
    engine::log::Error("orders: {0}: no clip \"{1}\" on the panel's animation", gameObject().Name(),
                       clip);
}
