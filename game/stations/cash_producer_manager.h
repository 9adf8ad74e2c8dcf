#pragma once
// CashProducerManager: a finished cash building's producer. While enabled it adds one cash
// item to its pile every `createDelay` seconds (read once when the task starts): the item is
// made at the producer's own object and flies into its slot; OnCashProduceEvent follows each
// one (the building's effect listens). A full pile skips that beat and tries again one interval
// later; disabling stops the task, enabling again starts a fresh interval.
//
// While the game was closed the producer went on: enabled with the scene (a building finished
// before), it fills its pile at once with the items the away time gives (AwayClock), one per
// `createDelay`, at most up to the pile's capacity, and reports them for the "while you were
// away" note.
//
// The building's effect hears it through CashProduceSource; a CashCollect beside the pile
// brings the cash to the player.
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/orders/cash_produce_source.h"

class ResourceItem;
class StackPlace;

class CashProducerManager : public CashProduceSource {
  BH_OBJECT(CashProducerManager, CashProduceSource)

  // Designer inputs, in declaration order.
  /// Seconds between two cash items.
  float createDelay = 0;
  /// The cash item to make.
  engine::Ref<ResourceItem> resourceItem;
  /// The cash pile that receives them.
  engine::Ref<StackPlace> stackPlace;

  /// The producing task; empty while disabled.
  engine::TaskHandle createCashTask;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task CreateCash();
  void MakeOne();
  void ProduceWhileAway();

  bool configured_ = false;
};
