#pragma once
// What the level needs: which open order to work on and what it still misses against what
// the vehicle holds. Pure functions of an order and the counts, so they are tested alone.
//
//   const OrderNeeds needs = NeedsOf(*order.CurrentOrderInfo(), view.CashKind(), have);
//   if (needs.coveredAll) ... deliver ...; else fetch needs.fetch ...
#include <functional>
#include <string>
#include <vector>

class OrderInfo;
class OrderManager;

namespace autopilot {

struct OrderNeeds {
  int useful = 0;          ///< held items and cash that the order takes now
  bool coveredAll = true;  ///< everything missing is held
  std::string fetch;       ///< the kind to fetch next (items before cash); empty: none
  int fetchWanted = 0;     ///< how many of it are still missing beyond what is held
  bool fetchIsCash = false;
};

/// The order's needs; `have(kind)` is the vehicle's count of a kind (the player's cash count
/// for `cashKind`). Items come before cash: cash takes no room on the pile.
OrderNeeds NeedsOf(const OrderInfo& info, const std::string& cashKind,
                   const std::function<int(const std::string&)>& have);

/// Everything the order still misses, summed wide and capped: a stored count near the int
/// range's end must not wrap.
int Missing(const OrderInfo& info);

/// Whether the order is open: it has a current order that is not finished.
bool IsOpen(const OrderManager& order);

/// The order to work on: `current` while it is open and shown, else the open one with the
/// least left to deliver (the first of equals); null when none is open.
OrderManager* ChooseOrder(const std::vector<OrderManager*>& orders, OrderManager* current);

}  // namespace autopilot
