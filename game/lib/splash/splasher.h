#pragma once
// Splasher: runs splashes (tweens), each as a task owned by the Splasher that steps once per
// frame, and hands out a small index per running splash. Freed indices are handed out again,
// the one freed longest ago first; otherwise the next fresh index (0, 1, 2, ...).
//
//   int32_t i = splasher->StartSplash(lerper, *object);   // t = 0 applied before this returns
//
// A splash steps at t = 0 inside StartSplash, then once per frame with t = time passed before
// that step / duration, the last step at exactly t = 1; one frame after the last step it ends:
// the index is freed, SplashEndEvent is raised, the object drops the index and is told
// (OnSplashEnds), then the lerper (OnSplashEnd). A stopped splash ends silently and its target
// keeps the value of its last step. A duration of zero or less is reported (naming the object)
// and the splash jumps to its end value at its first step.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/lib/extensions/interface_ref.h"
#include "game/lib/splash/splash_lerper.h"
#include "game/lib/splash/splash_object.h"

namespace Korvale::Splash {

class Splasher : public engine::Component {
  BH_OBJECT(Splasher, engine::Component)

  /// Running splashes by index.
  std::unordered_map<int32_t, engine::TaskHandle> splashPool;
  /// Freed indices, freed longest ago first.
  std::vector<int32_t> removedSplashIndexes;
  /// The next fresh index.
  int32_t currentSplashIndex = 0;

  virtual int32_t StartSplash(std::shared_ptr<ISplashLerper> lerper, ISplashObject& splashObject);
  /// One splash per lerper, in order; their indices in the same order.
  virtual std::vector<int32_t> StartSplash(
      const std::vector<std::shared_ptr<ISplashLerper>>& lerpers, ISplashObject& splashObject);
  /// Stops `index` only when it is running and `splashObject` holds it; otherwise nothing.
  virtual void StopSplash(int32_t index, ISplashObject& splashObject);
  virtual void StopSplash(const std::vector<int32_t>& indices, ISplashObject& splashObject);

 protected:
  virtual void RemoveLoop(int32_t index);

 private:
  engine::Task SplashTask(std::shared_ptr<ISplashLerper> lerper,
                          Extensions::InterfaceRef<ISplashObject> splashObject, int32_t index);
};

}  // namespace Korvale::Splash
