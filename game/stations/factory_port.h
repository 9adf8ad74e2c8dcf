#pragma once
// FactoryPort: what a factory's intake (FactoryInput) and outlet (FactoryOutput) share. Each
// sits on a trigger volume; the vehicle's pile entering it starts a transfer task between the
// vehicle and the factory's own pile, and any collider leaving it stops that task at once (an
// item already in flight still arrives). While a finger is on the screen nothing moves.
//
// The wait after each moved item is `collectResourceCurve` at the time already spent in such
// waits; frames spent waiting for the finger do not count.
//
// The volume should be reachable only by the vehicle's pile collider (content puts it on the
// station layer); a second collider entering starts a second task whose handle replaces the first.
#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

class FactoryManager;
class StackPlace;

class FactoryPort : public engine::Component {
  BH_OBJECT(FactoryPort, engine::Component)

  // Designer inputs, in declaration order.
  /// The factory whose kinds are moved.
  engine::Ref<FactoryManager> factoryManager;
  /// The factory's own pile: the input pile at the intake, the output pile at the outlet.
  engine::Ref<StackPlace> stackPlace;
  /// Seconds already spent waiting between transfers → seconds of the next wait.
  engine::AnimationCurve collectResourceCurve;

  /// The task started by the latest entry; stays stored after it ended by itself.
  engine::TaskHandle deployResourcesTask;

  /// Any collider leaving: stops the stored task and clears the handle.
  void OnTriggerExit(engine::Collider& other) override;
  void Awake() override;

  /// Adds the port's designer fields to a concrete port's table.
  template <class Self>
  static engine::TypeBuilder<Self>& Reflect(engine::TypeBuilder<Self>& builder) {
    return builder.template Required<&FactoryPort::factoryManager>("factoryManager")
        .template Required<&FactoryPort::stackPlace>("stackPlace")
        .template Field<&FactoryPort::collectResourceCurve>("collectResourceCurve");
  }

 protected:
  FactoryPort() = default;
  /// Starts `task` in place of the stored one (an earlier task keeps running).
  void StartTransfer(engine::Task task);
  /// True when the designer references are set (checked once at creation).
  bool configured() const { return configured_; }

 private:
  bool configured_ = false;
};
