#pragma once
// Catcher: the side of the catching kit that catches (abstract; the subclass gives Transform,
// CatchingPowerCoef and CanCatch, and calls CatchableEnter / CatchableExit when a catchable
// comes into or leaves its range). While anything is in range a catching loop runs, once at
// once and then at the end of every frame: it offers itself, in order of arrival, to every
// catchable in range while CanCatch holds. A catch in progress is cancelled when its catchable
// leaves range. ChasingStartedEvent comes when it has exactly one catch under way after a
// change, ChasingEndEvent when it has none.
#include <vector>

#include "engine/core/event.h"
#include "engine/tasks/task.h"
#include "game/lib/catching/catch_interfaces.h"

namespace Korvale::Catching {

class Catcher : public engine::Component, public ICatcher {
  BH_OBJECT(Catcher, engine::Component)

  engine::Event<ICatchable*> CatchingCompletedEvent;
  engine::Event<> ChasingStartedEvent;
  engine::Event<> ChasingEndEvent;
  /// The running catching loop; false when none.
  engine::TaskHandle catchingTask;

  virtual bool CanCatch() const = 0;

  engine::Component& Self() override { return *this; }
  /// Called by a catchable whose catch by this catcher completed: it leaves both lists.
  void CatchingCompleted(ICatchable& catchable) override;

  const std::vector<InterfaceRef<ICatchable>>& InRangeCatchables() const {
    return inRangeCatchables;
  }
  const std::vector<InterfaceRef<ICatchable>>& CatchingCatchables() const {
    return catchingCatchables;
  }

 protected:
  virtual engine::Task CatchingLoop();
  virtual void CatchableEnter(ICatchable& catchable);
  virtual void CatchableExit(ICatchable& catchable);
  virtual void OnCatchingStarted(ICatchable& catchable);
  virtual void OnCatchingCanceled(ICatchable& catchable);
  virtual void OnCatchingStateChanged();

  /// Catchables in range, in order of arrival.
  std::vector<InterfaceRef<ICatchable>> inRangeCatchables;
  /// Catchables this catcher is catching.
  std::vector<InterfaceRef<ICatchable>> catchingCatchables;

 private:
  /// Copy of inRangeCatchables walked by one loop step, so callbacks may change the list.
  std::vector<InterfaceRef<ICatchable>> loopScratch_;
};

}  // namespace Korvale::Catching
