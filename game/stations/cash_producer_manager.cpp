/*
 * Runs one timed loop while enabled that clones a cash item and puts it on the pile, then tells
 * listeners. The task handle ties the loop to OnEnable and OnDisable.
 */
#include "game/stations/cash_producer_manager.h"

#include "engine/core/world.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "game/stations/station_checks.h"

BH_REFLECT(CashProducerManager) {
  return engine::TypeBuilder<CashProducerManager>("CashProducerManager")
      .Field<&CashProducerManager::createDelay>("createDelay")
      .Required<&CashProducerManager::resourceItem>("resourceItem")
      .Required<&CashProducerManager::stackPlace>("stackPlace")
      .Build();
}

void CashProducerManager::Awake() {
  const bool item = stations::RequireKind(*this, "resourceItem", resourceItem.Get());
  configured_ = stations::Require(*this, "stackPlace", stackPlace) && item;
}

void CashProducerManager::OnEnable() {
  // Stopping any earlier task first keeps two loops from feeding the pile at once.
  StopTask(createCashTask);
  if (!configured_) return;
  createCashTask = StartTask(CreateCash(), "CreateCash");
}

void CashProducerManager::OnDisable() {
  StopTask(createCashTask);
  createCashTask = {};
}

engine::Task CashProducerManager::CreateCash() {
  const float interval = createDelay;
  for (;;) {
    // Waiting comes first, so every `continue` below costs a full interval. With a delay of 2,
    // beats fall at about 2, 4 and 6 seconds.
    co_await engine::WaitForSeconds(interval);
    StackPlace* pile = stackPlace.Get();
    const ResourceItem* original = resourceItem.Get();
    if (!pile || !original || !pile->HasCapacity()) continue;
    ResourceItem* cash = world().Instantiate(*original, &transform());
    if (!cash) continue;
    cash->SetInitialState(cash->resourceStat_Collect);
    pile->AddToStack(cash);
    OnCashProduceEvent.Invoke();
  }
}
