#pragma once
// FactoryInput: a factory's intake. While the vehicle's pile stands in the trigger volume and
// no finger is on the screen, items of the factory's input kind fly one by one, highest first,
// from the vehicle into the factory's input pile; items of other kinds stay and close ranks.
// Unloading ends when the input pile is full or the vehicle holds no more of the kind.
//
// With production idle, the first item flies straight to the line's start: the input pile's
// add notification starts production, which takes that same item before it is switched to its
// flight. A collider without a StackPlace starts nothing and logs nothing.
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/stations/factory_port.h"

class FactoryInput : public FactoryPort {
  BH_OBJECT(FactoryInput, FactoryPort)

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Task DeployResources(engine::Ref<StackPlace> source);
};
