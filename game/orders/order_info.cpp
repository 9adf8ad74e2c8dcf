#include "game/orders/order_info.h"

#include <algorithm>
#include <cstdint>

#include "engine/log/log.h"
#include "game/orders/simple_order.h"

// Templates stay empty here, since a snapshot holds none; SetResourceItems has to follow before a
// part's resourceItem can be used.
OrderInfo::OrderInfo(const SimpleOrder& snapshot) : isLevelUp(snapshot.isLevelUp) {
  orderList.reserve(snapshot.parts.size());
  for (const SimpleOrderPart& stored : snapshot.parts) {
    OrderInfoPart part;
    part.resourceType = stored.resourceType;
    part.resourceCount_default = stored.resourceCount_default;
    part.currentResourceCount = stored.currentResourceCount;
    orderList.push_back(part);
  }
}

bool OrderInfo::isOrderFinished() const {
  for (const OrderInfoPart& part : orderList)
    if (part.currentResourceCount > 0) return false;
  return true;
}

float OrderInfo::ProgressPercentage() const {
  int64_t missing = 0;
  int64_t total = 0;
  for (const OrderInfoPart& part : orderList) {
    missing += part.currentResourceCount;
    total += part.resourceCount_default;
  }
  // An order that asks for nothing in all has nothing left to progress: treat it as done
  // when nothing is missing instead of dividing by zero.
  if (total == 0) return missing <= 0 ? 1.0f : 0.0f;
  // Kept within 0..1: a part may miss more than it asks for in all (an asset that starts so, a
  // stored snapshot), and the staged model and the HUD index by the progress.
  return std::clamp(1.0f - static_cast<float>(missing) / static_cast<float>(total), 0.0f, 1.0f);
}

void OrderInfo::SetResourceItems(const ResourceItemsList& catalogue) {
  for (OrderInfoPart& part : orderList)
    part.resourceItem = catalogue.GetItemTemplate(part.resourceType);
}

void OrderInfo::SetResourceItems() {
  if (const ResourceItemsList* catalogue = resourceItemsList.Get()) {
    SetResourceItems(*catalogue);
    return;
  }
  engine::log::Error("orders: order '{0}' has no resourceItemsList to attach templates from",
                     Name());
}

BH_REFLECT(OrderInfo) {
  return engine::TypeBuilder<OrderInfo>("OrderInfo")
      .Field<&OrderInfo::orderList>("orderList")
      .Field<&OrderInfo::resourceItemsList>("resourceItemsList")
      .Field<&OrderInfo::isLevelUp>("isLevelUp")
      .Build();
}
