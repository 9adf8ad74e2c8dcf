/*
 * Turns input items into output items in two stages. A single production task takes items from the
 * input pile while the output has room and sends them to the line's start. Each arrival destroys
 * its item and starts a separate delayed task that makes one product at the line's end and
 * delivers it to the output pile. Pile events restart production after it has run out of work.
 */
#include "game/stations/factory_manager.h"

#include "engine/core/world.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "game/stations/station_checks.h"

BH_REFLECT(FactoryManager) {
  return engine::TypeBuilder<FactoryManager>("FactoryManager")
      .Required<&FactoryManager::stackPlace_input>("stackPlace_input")
      .Required<&FactoryManager::stackPlace_output>("stackPlace_output")
      .Field<&FactoryManager::takeResourceDelay>("takeResourceDelay")
      .Field<&FactoryManager::delayToProduce>("delayToProduce")
      .Required<&FactoryManager::resourceItem_input>("resourceItem_input")
      .Required<&FactoryManager::resourceItem_output>("resourceItem_output")
      .Required<&FactoryManager::lineTransfrom_start>("lineTransfrom_start")
      .Required<&FactoryManager::lineTransfrom_end>("lineTransfrom_end")
      .Build();
}

// Captures only `this`, so the callable sits inside the delegate: binding it per item
// allocates nothing.
engine::Delegate<ResourceItem*> FactoryManager::ReachDestinationListener() {
  return engine::Delegate<ResourceItem*>::Owned(
      this, [this](ResourceItem* item) { OnResourceReachDestination(item); });
}

bool FactoryManager::CheckFields() const {
  // The results are joined with the check on the left, so all six fields are tested and reported
  // even when the first is missing.
  bool ok = stations::Require(*this, "stackPlace_input", stackPlace_input);
  ok = stations::Require(*this, "stackPlace_output", stackPlace_output) && ok;
  ok = stations::RequireKind(*this, "resourceItem_input", resourceItem_input.Get()) && ok;
  ok = stations::RequireKind(*this, "resourceItem_output", resourceItem_output.Get()) && ok;
  ok = stations::Require(*this, "lineTransfrom_start", lineTransfrom_start) && ok;
  ok = stations::Require(*this, "lineTransfrom_end", lineTransfrom_end) && ok;
  return ok;
}

void FactoryManager::Awake() {
  configured_ = CheckFields();
  if (!configured_) return;
  stackPlace_input->OnAddResourceEvent.Add(this, &FactoryManager::Production);
  // Waiting products take a freed cell before production tests for room.
  stackPlace_output->OnGetResourceEvent.Add(this, &FactoryManager::OnOutputTaken);
  stackPlace_output->OnGetResourceEvent.Add(this, &FactoryManager::Production);
}

// Listens to both piles, since either a new input item or a freed output cell can end an idle
// spell. A running task is left alone because it tests both conditions itself on its next pass.
void FactoryManager::Production(ResourceItem* /*resourceItem*/) {
  if (!configured_ || IsTaskRunning(productionTask)) return;
  productionTask = StartTask(ProductionIEnum(), "production");
  // The task may finish inside StartTask, before its handle is assigned. The assignment then
  // overwrites the clearing done by the task, so the handle is emptied again here.
  if (!IsTaskRunning(productionTask)) productionTask = {};  // it found no work in its first step
}

engine::Task FactoryManager::ProductionIEnum() {
  for (;;) {
    StackPlace* input = stackPlace_input.Get();
    StackPlace* output = stackPlace_output.Get();
    if (!input || !output || !input->IsResourceTypeAvailable(ResourceItem_input(), 1) ||
        !output->HasCapacity()) {
      // Emptied before returning so that the member does not keep the handle of a finished task.
      productionTask = {};
      co_return;
    }
    ResourceItem* item = input->GetFromStack(ResourceItem_input());
    if (ResourceStat_Collect* collect = item->resourceStat_Collect.Get()) {
      collect->SetStackable(lineTransfrom_start);
      item->ChangeState(item->resourceStat_Collect);
      collect->AddToEndEvent(ReachDestinationListener());
    }
    co_await engine::WaitForSeconds(takeResourceDelay);
  }
}

// No handle is kept for the delayed task, so several can run side by side: with arrivals 1 second
// apart and a delay of 3, about three products are pending at a time.
void FactoryManager::OnResourceReachDestination(ResourceItem* resourceItem) {
  if (resourceItem) world().Destroy(&resourceItem->gameObject());
  StartTask(DelayToPorduceOutput(), "DelayToPorduceOutput");
}

engine::Task FactoryManager::DelayToPorduceOutput() {
  co_await engine::WaitForSeconds(delayToProduce);
  const ResourceItem* original = resourceItem_output.Get();
  // The references are resolved after the wait, since any of them may have been destroyed during
  // it.
  engine::Transform* lineEnd = lineTransfrom_end ? &lineTransfrom_end->transform() : nullptr;
  StackPlace* output = stackPlace_output.Get();
  if (!original || !lineEnd || !output) co_return;
  // Goes through the inlet rather than straight to AddToStack because room was tested when the
  // input was taken. With one free output cell, two inputs can be taken before the first product
  // appears.
  if (ResourceItem* product = world().Instantiate(*original, lineEnd))
    outputInlet_.Deliver(*output, *product);
}

// A take has just freed a cell, so products held by the inlet get their chance at it.
void FactoryManager::OnOutputTaken(ResourceItem* /*resourceItem*/) {
  if (StackPlace* output = stackPlace_output.Get()) outputInlet_.Flush(*output);
}
