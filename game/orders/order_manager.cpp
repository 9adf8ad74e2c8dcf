/*
 * Keeps a site's place in its list of orders across runs, with two stored values: a level, where 1
 * is the first order, and a JSON snapshot of the order being served. Awake checks the list, then
 * RefreshOrder checks the level, resumes or starts an order and builds `currentInfo` from the
 * snapshot. OnResourceRecieved saves the counts again, and OnOrderCompletion raises the level and
 * moves on. The two values must agree, so OnOrderCompletion and AddNewOrder each write them inside
 * one store group.
 */
#include "game/orders/order_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"

namespace {

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

// Compares kinds position by position and ignores counts, so a half-delivered order still matches
// its asset. Brick then stone does not match stone then brick.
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
  // These checks only log. An empty entry stays in the list, because a level is turned into an
  // entry by its position.
  for (size_t i = 0; i < orderInfoList.size(); ++i) {
    const OrderInfo* order = orderInfoList[i].Get();
    if (order == nullptr) {
      engine::log::Error("orders: {0}: OrderManager.orderInfoList entry {1} is empty", Where(), i);
      continue;
    }
    if (order->orderList.empty())
      engine::log::Error("orders: {0}: order '{1}' (orderInfoList entry {2}) has no parts", Where(),
                         order->Name(), i);
    for (size_t p = 0; p < order->orderList.size(); ++p) {
      const OrderInfoPart& part = order->orderList[p];
      const std::string problem = SimpleOrder::CountProblem(
          {part.resourceType, part.resourceCount_default, part.currentResourceCount}, p);
      if (!problem.empty())
        engine::log::Error("orders: {0}: order '{1}' (orderInfoList entry {2}): {3}", Where(),
                           order->Name(), i, problem);
    }
  }
  RefreshOrder(false);
}

int32_t OrderManager::orderLevel() const {
  // Clamped, so that level + 1 and level − 1 never leave the int range; a stored level outside
  // the site's range is repaired, with a line, when the site starts (CheckStoredLevel).
  return std::clamp(engine::Store::GetInt(LevelKey(), 1), 1, kLastOrderLevel);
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
  // The keys are rebuilt when `saveKey` has changed since the last call. The flag is needed as
  // well: an empty `saveKey` would equal the initial `keyBase_`, and the suffixes would never be
  // added.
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
  // Tells whether no further order follows at this level. Three entries give true from level 3 on;
  // a single entry gives true already at level 1.
  return orderLevel() >= static_cast<int32_t>(orderInfoList.size());
}

void OrderManager::OnOrderCompletion(OrderInfo* /*order*/) {
  // The listeners' flags, the next level and the next order's snapshot agree or none is kept.
  engine::Store::Group completion;
  // Listeners run while the level and `currentInfo` still belong to the finished order.
  // OrderCompletion compares that level with `ordersToComplete`: raised earlier, it would be 2
  // after the first order and complete a two-order site too soon.
  OnOrderCompletedEvent.Invoke();
  const int32_t level = std::min(orderLevel() + 1, kLastOrderLevel);
  orderLevel(level);
  engine::log::Info("orderLevel increse {0} orderList {1} ", level, orderInfoList.size());
  RefreshOrder(true);
}

void OrderManager::OnResourceRecieved(OrderInfo* /*order*/) {
  OnResourceRecieveEvent.Invoke();
  // Saved after every delivery, so a restart resumes with the amounts still missing.
  if (currentInfo) SaveOrder(*currentInfo);
}

void OrderManager::AddNewOrder(OrderInfo* order) {
  engine::log::Info(" 111 add new order");
  engine::Store::Group start;  // the level and the new order's snapshot together
  orderInfoList.clear();
  orderInfoList.emplace_back(order);
  orderLevel(1);
  // Emptied so that LoadOrder finds nothing to resume. An old snapshot with the same kinds would
  // pass FitsSequence and bring its delivered counts into the new order.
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

  // At the end of the sequence the finished order stays in `currentInfo` and in the store, where
  // the next start finds it again.
  if (isNextOrder && isAllOrderFinished()) return;

  // The level first: the snapshot is checked against it.
  if (!isNextOrder) CheckStoredLevel();
  std::optional<SimpleOrder> snapshot = LoadOrder();
  if (!isNextOrder && !snapshot && !orderInfoList.empty()) snapshot = RepairLevel();
  // A next order always starts from its asset, whatever snapshot was loaded; at a start the asset
  // is used only when nothing could be resumed or repaired. With an empty list, a stored snapshot
  // alone is enough to go on.
  if (isNextOrder || (!snapshot && !orderInfoList.empty())) {
    const OrderInfo* order = OrderToStart();
    if (order == nullptr) {
      currentInfo.reset();
      return;
    }
    SaveOrder(*order);
    snapshot.emplace(*order);
  }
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
  // Replaces the former copy and destroys it, so a pointer taken from `currentInfo` earlier must
  // not be used after this.
  currentInfo = std::make_unique<OrderInfo>(snapshot);
  if (const ResourceItemsList* catalogue = resourceItemsList.Get())
    currentInfo->SetResourceItems(*catalogue);
}

int32_t OrderManager::LastLevel() const {
  const auto size = static_cast<int32_t>(orderInfoList.size());
  if (isOrderRepeatable || size == 0) return kLastOrderLevel;
  // A single order ends by raising level 1 to 2. A list of three ends at level 3, after entries 0
  // and 1.
  return size == 1 ? 2 : size;  // the level at which the sequence has ended
}

void OrderManager::CheckStoredLevel() {
  if (!engine::Store::HasKey(LevelKey())) return;
  // Read raw, since orderLevel() clamps and would hide a value below 1.
  const int32_t stored = engine::Store::GetInt(LevelKey(), 1);
  const int32_t last = LastLevel();
  if (stored >= 1 && stored <= last) return;
  int32_t level = stored < 1 ? 1 : last;
  std::string basis = "no stored order of the site's to go by";
  // The stored order tells where the site stands when it is one of the site's orders.
  std::string problem;
  const std::string text = currentOrderString();
  if (std::optional<SimpleOrder> snapshot = SimpleOrder::FromJson(text, problem)) {
    const auto size = static_cast<int32_t>(orderInfoList.size());
    const int32_t served = size == 1 ? 1 : size - 1;
    // The first entry with the same kinds wins. With three entries and a stored level of 9, a
    // snapshot matching entry 1 gives level 2 while items are missing and level 3 once it is
    // finished; without a match the level becomes 3.
    for (int32_t index = 0; index < (isOrderRepeatable ? std::min(size, 1) : served); ++index) {
      const OrderInfo* order = orderInfoList[static_cast<size_t>(index)].Get();
      if (order == nullptr || !SameKinds(*snapshot, *order)) continue;
      const bool finished = std::none_of(snapshot->parts.begin(), snapshot->parts.end(),
                                         [](const auto& p) { return p.currentResourceCount > 0; });
      // The last served order, finished: the sequence has ended. Any other: in progress there.
      // A repeatable list serves its first order at any level: the default stands.
      if (!isOrderRepeatable) level = finished && index == served - 1 ? last : index + 1;
      basis = fmt::format("its stored order is order {0}'s", index + 1);
      break;
    }
  }
  engine::log::Error("orders: {0}: stored level {1} is outside 1..{2}; set to {3} ({4})", Where(),
                     stored, last, level, basis);
  orderLevel(level);
}

std::optional<SimpleOrder> OrderManager::RepairLevel() {
  const int32_t level = orderLevel();
  const auto size = static_cast<int32_t>(orderInfoList.size());
  // Past the end of a list whose orders were all served: the last one stays current, finished.
  const int32_t served = size == 1 ? 1 : size - 1;
  // Reached when no snapshot could be used. With three entries at level 3, `served` is 2, so entry
  // 1 is stored with nothing missing; without this, OrderToStart would begin entry 2 of an ended
  // sequence. At level 2 or below the order simply starts afresh.
  if (isOrderRepeatable || level <= served) return std::nullopt;
  const OrderInfo* last = orderInfoList[static_cast<size_t>(served - 1)].Get();
  if (last == nullptr) return std::nullopt;
  engine::log::Error(
      "orders: {0}: stored level {1} is past the site's {2} orders and {3}_orderString is "
      "missing; its last order counts as delivered",
      Where(), level, size, saveKey);
  SimpleOrder finished(*last);
  for (SimpleOrderPart& part : finished.parts)
    part.currentResourceCount = 0;
  currentOrderString(finished.ToJson());
  return finished;
}

const OrderInfo* OrderManager::OrderToStart() const {
  const int32_t level = orderLevel();
  // Level 2 means entry 1; a repeatable list starts entry 0 at any level.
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
  // The second candidate also serves the moment after a completion: the level is already raised,
  // but the store still holds the finished order, which would otherwise be logged as unusable. At
  // level 1 it is -1 and gets skipped.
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
