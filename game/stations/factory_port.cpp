/*
 * Keeps the latest transfer task of a factory's intake or outlet: the concrete port hands its
 * coroutine to StartTransfer, and a collider's exit stops it.
 */
#include "game/stations/factory_port.h"

#include "game/stacking/stack_place.h"
#include "game/stations/factory_manager.h"
#include "game/stations/station_checks.h"

BH_REFLECT(FactoryPort) {
  auto b = engine::TypeBuilder<FactoryPort>("FactoryPort");
  return FactoryPort::Reflect(b).Build();
}

void FactoryPort::Awake() {
  const bool factory = stations::Require(*this, "factoryManager", factoryManager);
  configured_ = stations::Require(*this, "stackPlace", stackPlace) && factory;
}

void FactoryPort::OnTriggerExit(engine::Collider& /*other*/) {
  if (!deployResourcesTask) return;
  StopTask(deployResourcesTask);
  // Cleared so that a second exit returns at the test above instead of stopping the same task
  // again.
  deployResourcesTask = {};
}

void FactoryPort::StartTransfer(engine::Task task) {
  deployResourcesTask = StartTask(std::move(task), "DeployResources");
}
