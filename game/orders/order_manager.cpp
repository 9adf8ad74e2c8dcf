/*
 * Keeps the site's working copy in step with two stored values, the level and the snapshot text.
 * RefreshOrder is the centre: Awake and AddNewOrder use it to resume or start an order,
 * OnOrderCompletion to move on. It picks a snapshot from the store, from RepairLevel or from the
 * designers' list, and CreateOrderInfo turns that into the copy. Delivery steps flow the other
 * way, from the copy through SaveOrder into the store.
 */
#include "game/orders/order_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"

namespace {

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

// Compares kinds and their order but not counts, so a half-delivered snapshot still matches, as
// does one stored before a designer changed the amounts.
bool SameKinds(const SimpleOrder& snapshot, const OrderInfo& order) {
  if (snapshot.parts.size() != order.orderList.size()) return false;
  for (size_t i = 0; i < snapshot.parts.size(); ++i)
    if (snapshot.parts[i].resourceType != order.orderList[i].resourceType) return false;
  return true;
}

}  // namespace

BH_REFLECT(OrderManager) {
  return engine::TypeBuilder<OrderManager>("OrderManager")
      .Order(-50)
      .Field<&OrderManager::orderInfoList>("orderInfoList")
      .Required<&OrderManager::resourceItemsList>("resourceItemsList")
      .Field<&OrderManager::isOrderRepeatable>("isOrderRepeatable")
      .Field<&OrderManager::saveKey>("saveKey")
      .Operation("ChangeSaveKey", &OrderManager::ChangeSaveKey)
      .Operation("ObjectActivation", &OrderManager::ObjectActivation)
      .Build();
}

void OrderManager::Awake() {
  // These checks only report; RefreshOrder below runs whatever they find.
  for (size_t i = 0; i < orderInfoList.size(); ++i) {
    const OrderInfo* order = orderInfoList[i].Get();
    if (order == nullptr)
      engine::log::Error("orders: {0}: OrderManager.orderInfoList entry {1} is empty", Where(), i);
    else if (order->orderList.empty())
      engine::log::Error("orders: {0}: order '{1}' (orderInfoList entry {2}) has no parts", Where(),
                         order->Name(), i);
  }
  RefreshOrder(false);
}

int32_t OrderManager::orderLevel() const {
  return engine::Store::GetInt(LevelKey(), 1);
}

void OrderManager::orderLevel(int32_t level) {
  engine::Store::SetInt(LevelKey(), level);
}

std::string OrderManager::currentOrderString() const {
  return engine::Store::GetString(OrderStringKey());
}

void OrderManager::currentOrderString(const std::string& text) {
  engine::Store::SetString(OrderStringKey(), text);
}

void OrderManager::RefreshKeys() const {
  // saveKey is a public field that can change without notice, so it is compared on each use.
  // keysBuilt_ covers the first call with an empty saveKey, which equals the initial keyBase_ and
  // would otherwise leave both keys unbuilt.
  if (keysBuilt_ && keyBase_ == saveKey) return;
  keyBase_ = saveKey;
  levelKey_ = saveKey + "_level";
  orderStringKey_ = saveKey + "_orderString";
  keysBuilt_ = true;
}

const std::string& OrderManager::LevelKey() const {
  RefreshKeys();
  return levelKey_;
}

const std::string& OrderManager::OrderStringKey() const {
  RefreshKeys();
  return orderStringKey_;
}

bool OrderManager::isAllOrderFinished() const {
  if (isOrderRepeatable) return false;
  // A list of one order already gives true at level 1, while that order is still being served, so
  // RefreshOrder asks this only when moving on.
  return orderLevel() >= static_cast<int32_t>(orderInfoList.size());
}

// The level must be raised before RefreshOrder, which picks the next order from it. With three
// orders, completing the first moves level 1 to 2 and starts entry 1; completing that gives level
// 3, and nothing new starts.
void OrderManager::OnOrderCompletion(OrderInfo* /*order*/) {
  OnOrderCompletedEvent.Invoke();
  const int32_t level = orderLevel() + 1;
  orderLevel(level);
  engine::log::Info("orderLevel increse {0} orderList {1} ", level, orderInfoList.size());
  RefreshOrder(true);
}

void OrderManager::OnResourceRecieved(OrderInfo* /*order*/) {
  OnResourceRecieveEvent.Invoke();
  // The copy is looked up after the listeners have run, so if one of them replaced it, the
  // replacement is stored.
  if (currentInfo) SaveOrder(*currentInfo);
}

// RefreshOrder(false) works from the stored values, so level and snapshot text are reset first;
// otherwise progress of the previous sequence could be carried into the new one.
void OrderManager::AddNewOrder(OrderInfo* order) {
  engine::log::Info(" 111 add new order");
  orderInfoList.clear();
  orderInfoList.emplace_back(order);
  orderLevel(1);
  currentOrderString("");
  RefreshOrder(false);
  engine::log::Info(" 222 add new order {0}  ", BoolText(gameObject().activeSelf()));
}

void OrderManager::ObjectActivation(bool active) {
  gameObject().SetActive(active);
}

void OrderManager::RefreshOrder(bool isNextOrder) {
  const engine::Transform* parent = transform().parent();
  engine::log::Info(
      " RefreshOrder :: {0} saveKEy: {1} parentName: {2} isNextOrder {3} orderLevel {4} "
      "orderInfoList.Count {5}",
      gameObject().Name(), saveKey, parent ? parent->gameObject().Name() : std::string(),
      BoolText(isNextOrder), orderLevel(), orderInfoList.size());

  // Returning here leaves both the finished copy and its stored snapshot in place.
  if (isNextOrder && isAllOrderFinished()) return;

  std::optional<SimpleOrder> snapshot = LoadOrder();
  // Repair is tried only without a usable snapshot and with a non-empty list, which RepairLevel
  // relies on when it derives the last served order from the size.
  if (!isNextOrder && !snapshot && !orderInfoList.empty()) snapshot = RepairLevel();
  if (isNextOrder || (!snapshot && !orderInfoList.empty())) {
    const OrderInfo* order = OrderToStart();
    if (order == nullptr) {
      currentInfo.reset();
      return;
    }
    // The fresh order is stored at once, so the store matches the working copy before the first
    // delivery. The copy is then built from a snapshot, which keeps the countdown out of the
    // designers' asset.
    SaveOrder(*order);
    snapshot.emplace(*order);
  }
  // Reached only with an empty list and nothing stored; with orders in the list, a snapshot exists
  // by now or the method has returned.
  if (!snapshot) {
    engine::log::Error("orders: {0}: OrderManager has no order to serve: orderInfoList is empty",
                       Where());
    currentInfo.reset();
    return;
  }
  CreateOrderInfo(*snapshot);
}

void OrderManager::SaveOrder(const OrderInfo& order) {
  saveScratch_.Assign(order);
  saveScratch_.WriteJson(saveText_);
  currentOrderString(saveText_);
}

// An unusable snapshot is reported and then handled like a missing one, so its delivered amounts
// are lost when RefreshOrder starts the order again.
std::optional<SimpleOrder> OrderManager::LoadOrder() {
  const std::string text = currentOrderString();
  if (text.empty()) return std::nullopt;
  std::string problem;
  std::optional<SimpleOrder> snapshot = SimpleOrder::FromJson(text, problem);
  if (snapshot && !FitsSequence(*snapshot)) {
    problem = "its parts do not match the site's orders";
    snapshot.reset();
  }
  if (!snapshot)
    engine::log::Error("orders: {0}: stored order {1}_orderString is unusable ({2}): {3}", Where(),
                       saveKey, problem, text);
  return snapshot;
}

void OrderManager::CreateOrderInfo(const SimpleOrder& snapshot) {
  // Assigning destroys the previous copy, so pointers taken earlier from CurrentOrderInfo dangle
  // from here on, including one passed to OnOrderCompletion.
  currentInfo = std::make_unique<OrderInfo>(snapshot);
  if (const ResourceItemsList* catalogue = resourceItemsList.Get())
    currentInfo->SetResourceItems(*catalogue);
}

std::optional<SimpleOrder> OrderManager::RepairLevel() {
  const int32_t level = orderLevel();
  const auto size = static_cast<int32_t>(orderInfoList.size());
  if (level < 1) {
    engine::log::Error(
        "orders: {0}: stored level {1} is below 1; the site starts at its first order", Where(),
        level);
    orderLevel(1);
    return std::nullopt;
  }
  // Past the end of a list whose orders were all served: the last one stays current, finished.
  const int32_t served = size == 1 ? 1 : size - 1;
  // Three orders give served = 2, so level 2 starts normally, while level 3 without a snapshot
  // brings back the second order as delivered.
  if (isOrderRepeatable || level <= served) return std::nullopt;
  const OrderInfo* last = orderInfoList[static_cast<size_t>(served - 1)].Get();
  if (last == nullptr) return std::nullopt;
  engine::log::Error(
      "orders: {0}: stored level {1} is past the site's {2} orders and {3}_orderString is "
      "missing; its last order counts as delivered",
      Where(), level, size, saveKey);
  // Works on a snapshot of the asset; with each missing count at 0, isOrderFinished is true for
  // the copy built from it.
  SimpleOrder finished(*last);
  for (SimpleOrderPart& part : finished.parts)
    part.currentResourceCount = 0;
  currentOrderString(finished.ToJson());
  return finished;
}

const OrderInfo* OrderManager::OrderToStart() const {
  const int32_t level = orderLevel();
  // A repeatable site's level still grows with each completion, so it cannot serve as an index
  // there.
  const int32_t index = isOrderRepeatable ? 0 : level - 1;
  if (index < 0 || index >= static_cast<int32_t>(orderInfoList.size())) {
    engine::log::Error("orders: {0}: stored level {1} is outside the {2} orders of the site",
                       Where(), level, orderInfoList.size());
    return nullptr;
  }
  const OrderInfo* order = orderInfoList[static_cast<size_t>(index)].Get();
  if (order == nullptr)
    engine::log::Error("orders: {0}: orderInfoList entry {1} is empty", Where(), index);
  return order;
}

bool OrderManager::FitsSequence(const SimpleOrder& snapshot) const {
  if (orderInfoList.empty()) return true;  // nothing to compare with: AddNewOrder-less resume
  // In progress the snapshot belongs to the order at level − 1; once the sequence ended, to
  // the one before it. A repeatable list only ever serves its first order.
  const int32_t level = orderLevel();
  // Level − 2 is also needed while OnOrderCompletion moves on: the level is already raised but the
  // store still holds the delivered order. After the first completion the level is 2 and the
  // snapshot matches entry 0.
  const int32_t candidates[2] = {isOrderRepeatable ? 0 : level - 1, level - 2};
  for (int32_t index : candidates) {
    if (index < 0 || index >= static_cast<int32_t>(orderInfoList.size())) continue;
    const OrderInfo* order = orderInfoList[static_cast<size_t>(index)].Get();
    if (order && SameKinds(snapshot, *order)) return true;
  }
  return false;
}

std::string OrderManager::Where() const {
  const engine::Transform* parent = transform().parent();
  if (parent == nullptr) return gameObject().Name();
  return parent->gameObject().Name() + "/" + gameObject().Name();
}
