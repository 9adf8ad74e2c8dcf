/*
 * Fills a cash pile over time through one routine, MakeOne, used both by the repeating task and by
 * the catch-up for time away. Enabling runs the catch-up first and then starts the task, and
 * nothing runs unless Awake found both references usable.
 */
#include "game/stations/cash_producer_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/items/resource_item.h"
#include "game/shell/away_clock.h"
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
  // Checked into a local first so that && cannot skip it: both fields are tested even when one
  // fails.
  const bool item = stations::RequireKind(*this, "resourceItem", resourceItem.Get());
  configured_ = stations::Require(*this, "stackPlace", stackPlace) && item;
}

void CashProducerManager::OnEnable() {
  StopTask(createCashTask);
  if (!configured_) return;
  ProduceWhileAway();
  createCashTask = StartTask(CreateCash(), "CreateCash");
}

void CashProducerManager::OnDisable() {
  StopTask(createCashTask);
  createCashTask = {};
}

engine::Task CashProducerManager::CreateCash() {
  const float interval = createDelay;
  for (;;) {
    // Waiting comes first, so enabling yields no immediate item from this loop.
    co_await engine::WaitForSeconds(interval);
    MakeOne();
  }
}

void CashProducerManager::MakeOne() {
  StackPlace* pile = stackPlace.Get();
  const ResourceItem* original = resourceItem.Get();
  // Room is tested before the item is made, so a full pile leaves no stray copy behind.
  if (!pile || !original || !pile->HasCapacity()) return;
  ResourceItem* cash = world().Instantiate(*original, &transform());
  if (!cash) return;
  cash->SetInitialState(cash->resourceStat_Collect);
  pile->AddToStack(cash);
  OnCashProduceEvent.Invoke();
}

void CashProducerManager::ProduceWhileAway() {
  AwayClock* clock = AwayClock::instance.Get();
  StackPlace* pile = stackPlace.Get();
  const double away = clock ? clock->AwaySecondsAtStart() : 0.0;
  if (away <= 0 || createDelay <= 0 || !pile) return;
  // Capped by the pile before any division result is turned into an integer.
  const double beats = std::floor(away / static_cast<double>(createDelay));
  // With 100 seconds away, a delay of 8 and room for 5, 12 beats become 5 items. A pile over its
  // capacity gives a negative count, which makes and reports nothing.
  const int count = static_cast<int>(std::min(beats, static_cast<double>(pile->RemainSpace())));
  for (int i = 0; i < count; ++i)
    MakeOne();
  if (count > 0) clock->ReportMade(count);
}
