#pragma once
// LoadingScene: opens a scene in the background behind a progress bar. The real load progress
// is topped up with a timed fake fill so the bar moves smoothly, and the new scene is let in
// only once the fake fill has passed 0.95 and the real load waits at 0.9.
//
// Fake steps (`loadingDataList`, in order): `percentage` is a percent of the bar (40 = 0.4).
// While the first step's time (seconds since loading began) has not come, the fill rises by
// frame time × `fillSpeed` as long as it is below the step's percentage; once its time has
// come the step is dropped. With the list empty the fill rises at `fillSpeed` only while the
// real load is at 0.9 or more. The bar shows the fill + 0.1 (1 or more is a full bar).
//
// An empty `sceneName` opens the level that LevelManager handed over (LevelManager.PendingLevel).
// Once the scene is built and waiting, the render system warms up its programs (RenderSystem::
// WarmUp), so the first frame of the level does not compile them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

namespace engine {
class Image;
class AsyncOperation;
}  // namespace engine

struct LoadingDataClass {
  float percentage = 0;
  float time = 0;
  LoadingDataClass() = default;
  LoadingDataClass(float percentage_, float time_) : percentage(percentage_), time(time_) {}
  bool operator==(const LoadingDataClass&) const = default;
};

template <>
struct engine::FieldTraits<LoadingDataClass> {
  static engine::FieldOps MakeOps();
};

class LoadingScene : public engine::Component {
  BH_OBJECT(LoadingScene, engine::Component)

  std::string sceneName;
  engine::Ref<engine::Image> fillBar;
  std::vector<LoadingDataClass> loadingDataList{{40, 0.8f}, {60, 2.0f}};
  float fillSpeed = 0.3f;
  float time_start = 0;
  float fillPerc_current = 0;
  bool isFakeDone = false;

  void Start() override;

  /// One frame of the fake fill with real progress `p` (0 to 1); sets the bar.
  void FakeFill(float p);
  /// The scene this loader opens.
  std::string Target() const;

 private:
  engine::Task LoadTask();
  engine::TaskHandle loadTask_;
};
