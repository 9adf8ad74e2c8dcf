#pragma once
// OrderManager: the orders of one building site and their stored progress. It holds the
// designers' sequence of orders and a working copy of the current one, which the order place
// counts down; after every delivery step the copy is stored, so a half-built site resumes
// where it was left, and a finished order moves the site on to the next one.
//
// Stored values (K = `saveKey`; two sites with the same key share their progress):
//   K + "_level"        1-based position of the current order; +1 per completed order
//   K + "_orderString"  the working copy's snapshot (see SimpleOrder)
//
// Sequencing: a list of one order serves it once; a list of n ≥ 2 orders serves orders 1 to
// n − 1 and ends when order n − 1 completes (the last entry is never reached by advancing); a
// repeatable list serves its first order again after every completion. When the sequence has
// ended the finished copy stays current.
//
// Listeners (the order panel, the staged building, the completion handlers) add themselves to
// OnResourceRecieveEvent and OnOrderCompletedEvent when they are created and read
// CurrentOrderInfo afresh each time. CurrentOrderInfo is null only when the site has no order
// to serve (an empty list and nothing stored, or a stored level outside the list), which is
// logged as a content error; the order place then takes nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/items/resource_items_list.h"
#include "game/orders/order_info.h"
#include "game/orders/simple_order.h"

class OrderManager : public engine::Component {
  BH_OBJECT(OrderManager, engine::Component)

  /// The highest level a site counts to (a repeatable list counts up for ever): one below the
  /// int range's end, so the level after it still fits.
  static constexpr int32_t kLastOrderLevel = 2147483646;

  // Designer inputs, in declaration order.
  /// The designers' sequence of orders.
  std::vector<engine::Ref<OrderInfo>> orderInfoList;
  /// Catalogue from which templates are attached to the working copy.
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// Serve the first order again after every completion.
  bool isOrderRepeatable = false;

  /// Raised when the current order is found finished, before the level moves on: listeners
  /// still see the finished order and the old level.
  engine::Event<> OnOrderCompletedEvent;
  /// Raised after each delivery step that took something, before the snapshot is stored.
  engine::Event<> OnResourceRecieveEvent;

  /// Prefix of this site's stored keys.
  std::string saveKey;

  /// Runs RefreshOrder(false): resumes a stored snapshot, or starts the order at the stored
  /// level when there is none.
  void Awake() override;

  /// The working copy; null when the site has no order to serve.
  OrderInfo* CurrentOrderInfo() const { return currentInfo.get(); }
  /// The stored level (1 when absent).
  int32_t OrderLevel() const { return orderLevel(); }
  /// False for a repeatable list; else whether the stored level reached the list's size.
  bool isAllOrderFinished() const;

  /// From the order place: the current order was found finished. The argument is not used.
  void OnOrderCompletion(OrderInfo* order);
  /// From the order place after a step that took something: notifies, then stores the copy.
  void OnResourceRecieved(OrderInfo* order);
  /// Replaces the sequence by `order` alone and starts it at level 1.
  void AddNewOrder(OrderInfo* order);
  /// Replaces `saveKey`; nothing is reloaded or moved.
  void ChangeSaveKey(std::string key) { saveKey = std::move(key); }
  /// Shows or hides the manager's own object.
  void ObjectActivation(bool active);

 private:
  int32_t orderLevel() const;
  void orderLevel(int32_t level);
  std::string currentOrderString() const;
  void currentOrderString(const std::string& text);

  void RefreshOrder(bool isNextOrder);
  void SaveOrder(const OrderInfo& order);
  /// The stored snapshot when it parses and fits the orders it can belong to; nullopt when
  /// there is none, or (with an error line quoting it) when it is unusable.
  std::optional<SimpleOrder> LoadOrder();
  void CreateOrderInfo(const SimpleOrder& snapshot);
  /// The order that a new start serves: the first when repeatable, else the one at level − 1;
  /// null with an error line when the level points outside the list or the entry is empty.
  const OrderInfo* OrderToStart() const;
  bool FitsSequence(const SimpleOrder& snapshot) const;
  /// A stored level past the end of a served list with no snapshot to go by (an older or
  /// damaged save): the last order is kept as delivered, so the site can still complete. Logs
  /// what it changed; nullopt when there is nothing to repair.
  std::optional<SimpleOrder> RepairLevel();
  /// At start, before the snapshot is read: a stored level outside 1..LastLevel() is set to
  /// where the stored snapshot says the site stands (the order it belongs to; the end of the
  /// sequence for the last served order, finished), else to 1 (below) or LastLevel() (above),
  /// with one error line. A good snapshot is never lost to a bad level.
  void CheckStoredLevel();
  /// The highest level the site can stand at: the level at which a non-repeatable sequence has
  /// ended (2 for one order, n for n ≥ 2); kLastOrderLevel when repeatable or without orders.
  int32_t LastLevel() const;
  /// "Parent/Object" for log lines.
  std::string Where() const;

  /// The two stored keys for the current `saveKey`, rebuilt only when it changed.
  const std::string& LevelKey() const;
  const std::string& OrderStringKey() const;
  void RefreshKeys() const;

  std::unique_ptr<OrderInfo> currentInfo;
  mutable std::string keyBase_, levelKey_, orderStringKey_;
  mutable bool keysBuilt_ = false;
  // Reused by SaveOrder so that a delivery step's store write allocates nothing once warm.
  SimpleOrder saveScratch_;
  std::string saveText_;
};
