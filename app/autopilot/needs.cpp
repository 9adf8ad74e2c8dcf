/*
 * Compares the parts of an order with what is held, and picks which order to work on. ChooseOrder
 * tests IsOpen before it calls Missing, because CurrentOrderInfo can be null and Missing takes a
 * reference.
 */
#include "app/autopilot/needs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "game/items/resource_item_name_enum.h"
#include "game/orders/order_info.h"
#include "game/orders/order_manager.h"

namespace autopilot {

OrderNeeds NeedsOf(const OrderInfo& info, const std::string& cashKind,
                   const std::function<int(const std::string&)>& have) {
  OrderNeeds needs;
  for (const OrderInfoPart& part : info.orderList) {
    if (part.currentResourceCount <= 0) continue;
    const std::string kind(ToString(part.resourceType));
    const int held = have(kind);
    needs.useful += std::min(held, part.currentResourceCount);
    if (held >= part.currentResourceCount) continue;
    needs.coveredAll = false;
    const bool cash = kind == cashKind;
    // The first short kind is kept, except that an item replaces cash. With cash short by 50, then
    // one item short by 3 and another short by 2, the result is the first item with fetchWanted 3.
    if (needs.fetch.empty() || (needs.fetchIsCash && !cash)) {
      needs.fetch = kind;
      needs.fetchWanted = part.currentResourceCount - held;
      needs.fetchIsCash = cash;
    }
  }
  return needs;
}

int Missing(const OrderInfo& info) {
  int64_t n = 0;
  // A negative count adds 0, so it can't hide what other parts still need.
  for (const OrderInfoPart& part : info.orderList)
    n += std::max(0, part.currentResourceCount);
  return static_cast<int>(std::min<int64_t>(n, std::numeric_limits<int>::max()));
}

bool IsOpen(const OrderManager& order) {
  const OrderInfo* info = order.CurrentOrderInfo();
  return info && !info->isOrderFinished();
}

OrderManager* ChooseOrder(const std::vector<OrderManager*>& orders, OrderManager* current) {
  if (current && current->gameObject().activeInHierarchy() && IsOpen(*current)) return current;
  OrderManager* chosen = nullptr;
  int best = std::numeric_limits<int>::max();
  for (OrderManager* m : orders) {
    if (!m->gameObject().activeInHierarchy() || !IsOpen(*m)) continue;
    const int left = Missing(*m->CurrentOrderInfo());
    // The strict comparison keeps the earlier of two orders with equal totals.
    if (left < best) best = left, chosen = m;
  }
  return chosen;
}

}  // namespace autopilot
