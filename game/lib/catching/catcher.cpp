/*
 * Keeps one list of catchables in range and one of catches under way, with a loop task that tries
 * to turn entries of the first into entries of the second. The first arrival starts the loop and
 * an exit that empties the range stops it. A completion is reported by the catchable itself and
 * takes the entry out of both lists; if the range is then empty, the loop ends itself at its next
 * step.
 */
#include "game/lib/catching/catcher.h"

#include <algorithm>

#include "engine/core/world.h"

namespace Korvale::Catching {

BH_REFLECT(Catcher) {
  return engine::TypeBuilder<Catcher>("Catcher").Build();
}

namespace {

bool RemoveFirst(std::vector<InterfaceRef<ICatchable>>& list, ICatchable& catchable) {
  const auto it = std::find(list.begin(), list.end(), InterfaceRef<ICatchable>(catchable));
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void DropDestroyed(std::vector<InterfaceRef<ICatchable>>& list) {
  std::erase_if(list, [](const InterfaceRef<ICatchable>& c) { return !c; });
}

}  // namespace

void Catcher::CatchableEnter(ICatchable& catchable) {
  catchable.StartChasing(*this);
  inRangeCatchables.emplace_back(catchable);
  if (inRangeCatchables.size() == 1) {
    // A loop left over from a list emptied by a completion would otherwise run beside the new one.
    StopTask(catchingTask);
    catchingTask = StartTask(CatchingLoop(), "catching");
  }
}

void Catcher::CatchableExit(ICatchable& catchable) {
  catchable.StopChasing(*this);
  RemoveFirst(inRangeCatchables, catchable);
  // True only if this catcher held the catch, so leaving range without being caught by it, or
  // after completion, changes no catch bookkeeping.
  if (catchable.StopCatching(*this)) OnCatchingCanceled(catchable);
  DropDestroyed(inRangeCatchables);
  if (inRangeCatchables.empty()) StopTask(catchingTask);
}

engine::Task Catcher::CatchingLoop() {
  for (;;) {
    DropDestroyed(inRangeCatchables);
    if (inRangeCatchables.empty()) co_return;
    loopScratch_.assign(inRangeCatchables.begin(), inRangeCatchables.end());
    for (const InterfaceRef<ICatchable>& entry : loopScratch_) {
      // Asked again before every offer, because a catch started earlier in this pass may use up
      // the limit: if CanCatch allows two catches and three catchables accept, the third is not
      // offered.
      if (!CanCatch()) break;
      ICatchable* catchable = entry.Get();
      if (catchable && catchable->StartCatching(*this)) OnCatchingStarted(*catchable);
    }
    co_await engine::WaitForEndOfFrame();
  }
}

void Catcher::OnCatchingStarted(ICatchable& catchable) {
  catchingCatchables.emplace_back(catchable);
  OnCatchingStateChanged();
}

void Catcher::OnCatchingCanceled(ICatchable& catchable) {
  RemoveFirst(catchingCatchables, catchable);
  OnCatchingStateChanged();
}

void Catcher::CatchingCompleted(ICatchable& catchable) {
  RemoveFirst(inRangeCatchables, catchable);
  RemoveFirst(catchingCatchables, catchable);
  // Both lists are updated before the event, so listeners no longer find the caught entry in them.
  CatchingCompletedEvent.Invoke(&catchable);
  OnCatchingStateChanged();
}

void Catcher::OnCatchingStateChanged() {
  // Destroyed catchables are dropped first, so that the counts tested below cover live ones only.
  DropDestroyed(catchingCatchables);
  if (catchingCatchables.size() == 1) ChasingStartedEvent.Invoke();
  if (catchingCatchables.empty()) ChasingEndEvent.Invoke();
}

}  // namespace Korvale::Catching
