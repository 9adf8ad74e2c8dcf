/*
 * Forwards a component's requests to its object and world: state changes are reported to the
 * world, tasks go to its task runner and delayed calls to its schedule. The forwarding relies on
 * gameObject_, which is dereferenced unchecked, so the component must already be attached to an
 * object.
 */
#include "engine/core/component.h"

#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

BH_REFLECT(Component) {
  return TypeBuilder<Component>("Component").Build();
}
const TypeInfo& Component::Type() const {
  return StaticType();
}

Component::~Component() = default;

Transform& Component::transform() const {
  return gameObject_->transform();
}
World& Component::world() const {
  return gameObject_->world();
}
const std::string& Component::Name() const {
  return gameObject_->Name();
}

void Component::SetEnabled(bool enabled) {
  // Setting the same value again returns before the world is told, so it triggers no hooks.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  world().OnEnabledChanged(*this);
}

void Component::SetFrameIdle(bool idle) {
  if (frameIdle_ == idle) return;
  frameIdle_ = idle;
  world().OnFrameIdleChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_->activeInHierarchy();
}

TaskHandle Component::StartTask(Task task, std::string_view name) {
  // Refusal gives an empty handle and the task never runs, not even to its first wait.
  if (!gameObject_->activeInHierarchy()) {
    log::Error("tasks: cannot start a task on the inactive object {0}", Name());
    return {};
  }
  return world().tasks().Start(*this, std::move(task), name);
}

void Component::StopTask(TaskHandle& handle) {
  world().tasks().Stop(handle);
  handle = {};
}

void Component::StopTasks(std::string_view name) {
  world().tasks().StopNamed(*this, name);
}
void Component::StopAllTasks() {
  world().tasks().StopAll(*this);
}
bool Component::IsTaskRunning(const TaskHandle& handle) const {
  return world().tasks().IsRunning(handle);
}

void Component::Invoke(std::string_view operation, float seconds) {
  // Type() is virtual, so operations of the concrete class are found. Looking the name up now
  // reports an unknown one at the call rather than after the delay.
  const OperationInfo* op = Type().FindOperation(operation);
  if (!op) {
    log::Error("invoke: {0} has no operation {1}", Type().name, operation);
    return;
  }
  world().ScheduleCall(*this, *op, seconds);
}

void Component::CancelInvoke(std::string_view operation) {
  world().CancelCalls(*this, operation);
}

}  // namespace engine
