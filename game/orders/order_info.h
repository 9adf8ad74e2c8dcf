#pragma once
// OrderInfo: one order of a building site, the list of resource parts it asks for. Designers
// author orders as data assets ("asset": "OrderInfo"); at run time the OrderManager holds a
// working copy built from the stored snapshot, which the order place counts down. The
// designers' assets are never changed: read the manager's CurrentOrderInfo each time rather
// than keeping the copy, which is replaced at every load.
//
//   {"asset": "OrderInfo", "fields": {"orderList": [
//     {"resourceType": "log", "resourceCount_default": 8, "currentResourceCount": 8}]}}
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/items/resource_items_list.h"
#include "game/orders/order_info_part.h"

struct SimpleOrder;

class OrderInfo : public engine::Asset {
  BH_OBJECT(OrderInfo, engine::Asset)

  // Designer inputs, in declaration order.
  /// The parts, in the order in which they are shown and served.
  std::vector<OrderInfoPart> orderList;
  /// Catalogue used only by the argument-less SetResourceItems.
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// Carried into the snapshot and back; nothing else reads it.
  bool isLevelUp = false;

  OrderInfo() = default;
  /// A working copy of a snapshot: its parts' kinds and counts (no templates) and isLevelUp.
  explicit OrderInfo(const SimpleOrder& snapshot);

  /// True when no part has a missing count above 0 (an order without parts is finished).
  bool isOrderFinished() const;
  /// 1 − (sum of missing counts) / (sum of totals), the division in float. A fresh order gives
  /// 0, a finished one 1; an order whose totals sum to 0 gives 1 when nothing is missing.
  float ProgressPercentage() const;
  /// Attaches to every part the catalogue's template of its kind (none when it lacks one,
  /// which the catalogue logs).
  void SetResourceItems(const ResourceItemsList& catalogue);
  /// The same with the asset's own `resourceItemsList`.
  void SetResourceItems();
};
