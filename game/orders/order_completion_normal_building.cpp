/*
 * Finishes a plain site through CompleteAction, either straight from Start when completion is
 * already stored or at the end of the timed sequence.
 */
#include "game/orders/order_completion_normal_building.h"

#include "engine/core/game_object.h"
#include "engine/storage/analytics.h"

BH_REFLECT(OrderCompletion_NormalBuilding) {
  return engine::TypeBuilder<OrderCompletion_NormalBuilding>("OrderCompletion_NormalBuilding")
      .Build();
}

void OrderCompletion_NormalBuilding::Start() {
  OnOrderShowEvent.Invoke();
  if (isCompleted()) {
    CompleteAction();
    return;
  }
  LockSuccessors();
}

engine::Task OrderCompletion_NormalBuilding::CompletionAction(OrderInfo* /*order*/) {
  const OrderManager* manager = orderManager.Get();
  engine::Analytics::Current().DesignEvent((manager ? manager->saveKey : "") + "_opened", 0.0f);
  // Stored ahead of the waits, so that if the session ends during the effect, the next Start
  // unlocks the successors.
  isCompleted(true);
  PlayCompleteParticle();
  co_await engine::NextFrame();
  co_await engine::WaitForSeconds(2.0f);
  CompleteAction();
  co_await engine::WaitForSeconds(0.2f);
}

void OrderCompletion_NormalBuilding::CompleteAction() {
  UnlockSuccessors();
  gameObject().SetActive(false);
}
