#pragma once
// FactoryOutput: a factory's outlet. While the vehicle's pile stands in the trigger volume and
// no finger is on the screen, products fly one by one, highest first, from the factory's output
// pile onto the vehicle until the vehicle is full or the output pile holds no more of the
// output kind. Each take frees a cell, which restarts a production that had stopped for room.
//
// A collider without a StackPlace logs "ERROR: stackplace is NULL   other name: <object>".
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/stations/factory_port.h"

class FactoryOutput : public FactoryPort {
  BH_OBJECT(FactoryOutput, FactoryPort)

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Task DeployResources(engine::Ref<StackPlace> destination);
};
