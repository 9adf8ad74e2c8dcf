#pragma once
// Catchable: the side of the catching kit that gets caught (abstract; the subclass decides
// CanCatched). Catchers that have it in range chase it (AllChasers, in order of arrival); one
// of them at a time catches it (MainCatcher). A catch runs as a task that steps at the end of
// every frame: its timer advances by frame time × the catcher's CatchingPowerCoef (read once
// at the start) up to catchDuration, and CatchProgress = 1 − f² with f = timer / duration
// (1 at the start, 0 when full). One frame after the progress reached 0 the catch completes:
// IsCatched is set for good, the catcher is told, CatchingCompletedEvent is raised and the
// chasers are dropped. A caught catchable refuses every later chase and catch.
//
//   class Fish : public Korvale::Catching::Catchable {
//     bool CanCatched() const override { return !hidden; }
//   };
#include <vector>

#include "engine/core/event.h"
#include "engine/tasks/task.h"
#include "game/lib/catching/catch_interfaces.h"

namespace Korvale::Catching {

class Catchable : public engine::Component, public ICatchable {
  BH_OBJECT(Catchable, engine::Component)

  engine::Event<Catchable*> CatchingStartedEvent;
  engine::Event<Catchable*> CatchingCanceledEvent;
  engine::Event<Catchable*> CatchingCompletedEvent;
  /// The first chaser arrived.
  engine::Event<> ChasingStartEvent;
  /// The last chaser left.
  engine::Event<> ChasingEndEvent;
  /// Length of a catch at power 1, seconds (designer input; must be positive).
  float catchDuration = 1;
  /// The running catch task; false when none.
  engine::TaskHandle catchingTask;

  float CatchProgress() const { return catchProgress_; }
  ICatcher* MainCatcher() const { return mainCatcher_.Get(); }
  const std::vector<InterfaceRef<ICatcher>>& AllChasers() const { return allChasers_; }
  bool IsCatched() const { return isCatched_; }
  /// MainCatcher when set, else the first chaser; null when there is neither.
  ICatcher* MainChaser() const;
  bool HasCatcher() const { return MainCatcher() != nullptr; }
  /// Whether a catch may start now; decided by the subclass.
  virtual bool CanCatched() const = 0;
  bool IsReadyToCatch() const { return !HasCatcher() && CanCatched(); }

  engine::Component& Self() override { return *this; }
  void StartChasing(ICatcher& catcher) override { OnStartChasing(catcher); }
  void StopChasing(ICatcher& catcher) override { OnStopChasing(catcher); }
  bool StartCatching(ICatcher& catcher) override { return OnStartCatching(catcher); }
  bool StopCatching(ICatcher& catcher) override { return OnStopCatching(catcher); }

 protected:
  virtual void OnStartChasing(ICatcher& catcher);
  virtual void OnStopChasing(ICatcher& catcher);
  /// Refused (false) when caught, when another catcher holds it, or when !CanCatched().
  virtual bool OnStartCatching(ICatcher& catcher);
  /// Refused (false) unless `catcher` is the MainCatcher; the progress keeps its last value.
  virtual bool OnStopCatching(ICatcher& catcher);

 private:
  engine::Task CatchTask();

  float catchProgress_ = 1;
  InterfaceRef<ICatcher> mainCatcher_;
  std::vector<InterfaceRef<ICatcher>> allChasers_;
  bool isCatched_ = false;
};

}  // namespace Korvale::Catching
