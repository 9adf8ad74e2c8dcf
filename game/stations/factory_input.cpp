/*
 * Unloads the input kind from a vehicle's pile into the factory's own pile. Entering the trigger
 * starts a transfer task that rechecks both piles before each item and spaces the moves by a
 * curve.
 */
#include "game/stations/factory_input.h"

#include "engine/physics/collider.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "game/stations/factory_manager.h"
#include "game/stations/station_checks.h"

BH_REFLECT(FactoryInput) {
  auto b = engine::TypeBuilder<FactoryInput>("FactoryInput");
  return FactoryPort::Reflect(b).Build();
}

void FactoryInput::OnTriggerEnter(engine::Collider& other) {
  StackPlace* source = other.gameObject().GetComponent<StackPlace>();
  if (!source || !configured()) return;
  StartTransfer(DeployResources(source));
}

engine::Task FactoryInput::DeployResources(engine::Ref<StackPlace> source) {
  float elapsed = 0;
  for (;;) {
    StackPlace* input = stackPlace.Get();
    const FactoryManager* factory = factoryManager.Get();
    StackPlace* vehicle = source.Get();
    if (!input || !factory || !vehicle || !input->HasCapacity() ||
        !vehicle->IsResourceTypeAvailable(factory->ResourceItem_input(), 1))
      co_return;
    // A touch pauses the transfer without ending it: the conditions above are tested again next
    // frame, and `elapsed` stands still, so the curve resumes where it was.
    if (stations::IsScreenTouch()) {
      co_await engine::NextFrame();
      continue;
    }
    // Cannot be null: availability was confirmed above and the task has not been suspended since.
    ResourceItem* item = vehicle->GetFromStack(factory->ResourceItem_input());
    input->AddToStack(item);
    // Production may have taken the item inside the add and named the line's start; the
    // flight goes wherever the item's marker points now.
    item->ChangeState(item->resourceStat_Collect);
    const float wait = collectResourceCurve.Evaluate(elapsed);
    elapsed += wait;
    co_await engine::WaitForSeconds(wait);
  }
}
