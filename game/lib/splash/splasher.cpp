/*
 * Runs each splash as a task and recycles its index. StartSplash enters the index in the object's
 * list before the task starts. A splash leaves either through StopSplash or at the end of
 * SplashTask; both ways call RemoveLoop to free the index and take it off the object's list.
 */
#include "game/lib/splash/splasher.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Korvale::Splash {

BH_REFLECT(Splasher) {
  return engine::TypeBuilder<Splasher>("Splasher").Build();
}

int32_t Splasher::StartSplash(std::shared_ptr<ISplashLerper> lerper, ISplashObject& splashObject) {
  int32_t index;
  // If 0, 1 and 2 were handed out and then 1 and 0 freed, the next three starts get 1, 0 and 3.
  if (!removedSplashIndexes.empty()) {
    index = removedSplashIndexes.front();
    removedSplashIndexes.erase(removedSplashIndexes.begin());
  } else {
    index = currentSplashIndex++;
  }
  splashObject.SetSplasher(this);
  splashObject.AddSplash(index);
  // Has to precede the move into the task, which leaves `lerper` empty.
  lerper->SetSplashIndex(index);
  splashPool[index] = StartTask(
      SplashTask(std::move(lerper), Extensions::InterfaceRef<ISplashObject>(splashObject), index));
  return index;
}

std::vector<int32_t> Splasher::StartSplash(
    const std::vector<std::shared_ptr<ISplashLerper>>& lerpers, ISplashObject& splashObject) {
  std::vector<int32_t> indices;
  indices.reserve(lerpers.size());
  for (const std::shared_ptr<ISplashLerper>& lerper : lerpers)
    indices.push_back(StartSplash(lerper, splashObject));
  return indices;
}

void Splasher::StopSplash(int32_t index, ISplashObject& splashObject) {
  const auto it = splashPool.find(index);
  if (it == splashPool.end()) return;
  const std::vector<int32_t>& held = splashObject.SplashIndexes();
  // Indices are reused, so one kept too long may by now name another object's splash; this check
  // keeps the caller from stopping it.
  if (std::find(held.begin(), held.end(), index) == held.end()) return;
  engine::TaskHandle handle = it->second;
  StopTask(handle);
  RemoveLoop(index);
  splashObject.RemoveSplash(index);
}

// `indices` must not be the object's own SplashIndexes list, because stopping erases from that
// list during the loop.
void Splasher::StopSplash(const std::vector<int32_t>& indices, ISplashObject& splashObject) {
  for (int32_t index : indices)
    StopSplash(index, splashObject);
}

void Splasher::RemoveLoop(int32_t index) {
  removedSplashIndexes.push_back(index);
  splashPool.erase(index);
}

engine::Task Splasher::SplashTask(std::shared_ptr<ISplashLerper> lerper,
                                  Extensions::InterfaceRef<ISplashObject> splashObject,
                                  int32_t index) {
  lerper->SplashStartEvent().Invoke(lerper.get(), splashObject.Get());
  lerper->OnSplashStart();
  const float duration = lerper->Duratrion();
  // Written as a negation so that a NaN duration is caught too.
  if (!(duration > 0)) {
    ISplashObject* object = splashObject.Get();
    engine::log::Error("splash: splash {0} on '{1}' has duration {2}; it jumps to its end", index,
                       object ? object->Self().gameObject().Name() : std::string("(gone)"),
                       duration);
  }
  float t = 0;
  float passed = 0;
  do {
    // `t` is taken before this frame's time is added, and the clamp makes the last value exactly
    // 1: duration 0.25 with frames of 0.1 gives 0, 0.4, 0.8, 1.
    t = duration > 0 ? passed / duration : 1.0f;
    passed = std::clamp(passed + engine::Time::deltaTime(), 0.0f, std::max(duration, 0.0f));
    lerper->SplashLoopEvent().Invoke(t);
    lerper->OnSplashLoop(t);
    co_await engine::NextFrame();
  } while (t < 1);
  // Freed before the end handlers run, so a splash started by one of them may receive this same
  // index.
  RemoveLoop(index);
  lerper->SplashEndEvent().Invoke(lerper.get(), splashObject.Get());
  // Fetched again because the object may have gone since the splash began.
  if (ISplashObject* object = splashObject.Get()) {
    object->RemoveSplash(index);
    object->OnSplashEnds();
  }
  lerper->OnSplashEnd();
}

}  // namespace Korvale::Splash
