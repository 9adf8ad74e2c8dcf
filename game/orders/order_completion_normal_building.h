#pragma once
// OrderCompletion_NormalBuilding: completion of a plain building. It sends the design event
// `saveKey` + "_opened", stores the site complete, plays the completion effect and, after one
// frame and 2 seconds, unlocks `nextBuildings` and hides its own object.
#include "engine/tasks/task.h"
#include "game/orders/order_completion.h"

class OrderCompletion_NormalBuilding : public OrderCompletion {
  BH_OBJECT(OrderCompletion_NormalBuilding, OrderCompletion)

  /// Raises OnOrderShowEvent; a completed site goes straight to its completed state, an open
  /// one hides its successors.
  void Start() override;
  engine::Task CompletionAction(OrderInfo* order) override;

 private:
  void CompleteAction();
};
