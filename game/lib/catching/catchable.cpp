/*
 * Runs the caught side of a catch: chasers are listed as they arrive, one catcher is accepted at a
 * time, and a task then advances the catch frame by frame. The catcher is stored before the task
 * starts, because the task reads its power from there. Completion sets the caught flag first, so
 * callbacks that try to chase or catch again are already refused.
 */
#include "game/lib/catching/catchable.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Korvale::Catching {

BH_REFLECT(Catchable) {
  return engine::TypeBuilder<Catchable>("Catchable")
      .Field<&Catchable::catchDuration>("catchDuration")
      .Build();
}

ICatcher* Catchable::MainChaser() const {
  if (ICatcher* main = MainCatcher()) return main;
  for (const InterfaceRef<ICatcher>& chaser : allChasers_)
    if (ICatcher* c = chaser.Get()) return c;
  return nullptr;
}

void Catchable::OnStartChasing(ICatcher& catcher) {
  if (isCatched_) return;
  allChasers_.emplace_back(catcher);
  if (allChasers_.size() == 1) ChasingStartEvent.Invoke();
}

void Catchable::OnStopChasing(ICatcher& catcher) {
  const auto it =
      std::find(allChasers_.begin(), allChasers_.end(), InterfaceRef<ICatcher>(catcher));
  // A catcher that is not listed, such as one leaving after completion cleared the list, raises no
  // event.
  if (it == allChasers_.end()) return;
  allChasers_.erase(it);
  if (allChasers_.empty()) ChasingEndEvent.Invoke();
}

bool Catchable::OnStartCatching(ICatcher& catcher) {
  if (isCatched_ || HasCatcher() || !CanCatched()) return false;
  mainCatcher_ = InterfaceRef<ICatcher>(catcher);
  catchingTask = StartTask(CatchTask(), "catch");
  CatchingStartedEvent.Invoke(this);
  return true;
}

bool Catchable::OnStopCatching(ICatcher& catcher) {
  if (!(mainCatcher_ == InterfaceRef<ICatcher>(catcher))) return false;
  mainCatcher_.Reset();
  StopTask(catchingTask);
  CatchingCanceledEvent.Invoke(this);
  return true;
}

engine::Task Catchable::CatchTask() {
  float timer = 0;
  const float duration = catchDuration;
  const ICatcher* catcher = MainCatcher();
  const float power = catcher ? catcher->CatchingPowerCoef() : 1.0f;
  if (!(duration > 0)) {
    // A catch without length is whole at once; it completes one frame later, as any catch.
    engine::log::Error("catching: Catchable on '{0}': catchDuration {1} is not positive",
                       gameObject().Name(), duration);
    catchProgress_ = 0;
    co_await engine::WaitForEndOfFrame();
  }
  while (timer < duration) {
    // Capped so the last step lands exactly on f = 1: with duration 1, power 2 and frames of 0.3 s
    // the timer goes to 0.6, then to 1.0 rather than 1.2.
    timer = std::min(timer + engine::Time::deltaTime() * power, duration);
    const float f = timer / duration;
    // At f = 0.5 this gives 1 + (0.5 - 1) * 0.5 = 0.75, so progress falls slowly at first and
    // faster towards the end.
    catchProgress_ = 1 + ((1 - f) - 1) * f;
    co_await engine::WaitForEndOfFrame();
  }
  isCatched_ = true;
  // Looked up again because the catcher may have been destroyed while the task waited. The handle
  // is cleared only after the callbacks, which can therefore still read it.
  if (ICatcher* main = MainCatcher()) main->CatchingCompleted(*this);
  CatchingCompletedEvent.Invoke(this);
  mainCatcher_.Reset();
  allChasers_.clear();
}

}  // namespace Korvale::Catching
