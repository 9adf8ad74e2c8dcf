/*
 * Forwards enter and leave reports to the matching event, passing the collider by address.
 */
#include "game/shell/trigger_helper.h"

BH_REFLECT(TriggerHelper) {
  return engine::TypeBuilder<TriggerHelper>("TriggerHelper").Build();
}

void TriggerHelper::OnTriggerEnter(engine::Collider& other) {
  EnterTriggerEvent.Invoke(&other);
}

void TriggerHelper::OnTriggerExit(engine::Collider& other) {
  ExitTriggerEvent.Invoke(&other);
}
