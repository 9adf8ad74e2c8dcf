/*
 * Moves products from the factory's pile onto the pile that entered the volume. The entry handler
 * only finds the destination and hands a coroutine to the base class, which stores its handle so
 * that an exit can stop it. The coroutine looks up and tests both piles again on each pass and
 * ends itself when nothing more can move.
 */
#include "game/stations/factory_output.h"

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "game/stations/factory_manager.h"
#include "game/stations/station_checks.h"

BH_REFLECT(FactoryOutput) {
  auto b = engine::TypeBuilder<FactoryOutput>("FactoryOutput");
  return FactoryPort::Reflect(b).Build();
}

void FactoryOutput::OnTriggerEnter(engine::Collider& other) {
  StackPlace* destination = other.gameObject().GetComponent<StackPlace>();
  if (!destination) {
    engine::log::Error("ERROR: stackplace is NULL   other name: {0}", other.gameObject().Name());
    return;
  }
  if (!configured()) return;
  StartTransfer(DeployResources(destination));
}

engine::Task FactoryOutput::DeployResources(engine::Ref<StackPlace> destination) {
  float elapsed = 0;
  for (;;) {
    StackPlace* output = stackPlace.Get();
    const FactoryManager* factory = factoryManager.Get();
    StackPlace* vehicle = destination.Get();
    // Room is tested before the take, so an item does not leave one pile without a place in the
    // other.
    if (!output || !factory || !vehicle || !vehicle->HasCapacity() ||
        !output->IsResourceTypeAvailable(factory->ResourceItem_output(), 1))
      co_return;
    if (stations::IsScreenTouch()) {
      co_await engine::NextFrame();
      continue;
    }
    ResourceItem* item = output->GetFromStack(factory->ResourceItem_output());
    vehicle->AddToStack(item);
    item->ChangeState(item->resourceStat_Collect);
    // The curve is read at the sum of earlier waits: a first wait of 0.5 makes the next one its
    // value at 0.5.
    const float wait = collectResourceCurve.Evaluate(elapsed);
    elapsed += wait;
    co_await engine::WaitForSeconds(wait);
  }
}
