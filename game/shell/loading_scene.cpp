/*
 * Loads a scene in the background while a partly simulated progress bar fills. Start resets the
 * bar and the clock, then starts LoadTask, which polls the load once per frame and passes its
 * progress to FakeFill. FakeFill moves the bar and raises isFakeDone, which LoadTask needs before
 * it lets the scene in. The clock must be set before the task starts, because step times are
 * measured from time_start.
 */
#include "game/shell/loading_scene.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_components.h"
#include "game/shell/level_manager.h"

namespace {
constexpr float kHeldProgress = 0.9f;  // the background load waits here until let in
constexpr float kFakeDone = 0.95f;
// The bar looks full from a fill of 0.9, slightly before kFakeDone is passed.
constexpr float kBarFloor = 0.1f;
constexpr float kDoneWait = 5.0f;
}  // namespace

std::string LoadingScene::Target() const {
  return sceneName.empty() ? LevelManager::PendingLevel() : sceneName;
}

void LoadingScene::Start() {
  fillPerc_current = 0;
  if (fillBar) fillBar->fillAmount = 0;
  time_start = static_cast<float>(world().time().unscaledTime);
  loadTask_ = StartTask(LoadTask(), "load");
}

void LoadingScene::FakeFill(float p) {
  const float dt = world().time().deltaTime;
  if (!loadingDataList.empty()) {
    // This reference points into the vector and dangles after the erase below, so it must not be
    // used past that point. The frame that drops a step adds no fill; the next step is looked at
    // one frame later.
    const LoadingDataClass& step = loadingDataList.front();
    const float elapsed = static_cast<float>(world().time().unscaledTime) - time_start;
    if (elapsed >= step.time) {
      loadingDataList.erase(loadingDataList.begin());
    } else if (fillPerc_current * 100.0f < step.percentage) {
      fillPerc_current += dt * fillSpeed;
    }
  } else if (p >= kHeldProgress) {
    fillPerc_current += dt * fillSpeed;
  }
  if (fillPerc_current > kFakeDone) isFakeDone = true;
  if (fillBar) fillBar->fillAmount = fillPerc_current + kBarFloor;
}

engine::Task LoadingScene::LoadTask() {
  const std::string target = Target();
  if (target.empty()) {
    engine::log::Error("levels: LoadingScene on '{0}' has no scene to open", gameObject().Name());
    co_return;
  }
  std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(target);
  // Set before the first co_await, so that the finished load waits instead of switching scenes at
  // once.
  op->allowSceneActivation = false;
  bool warmUpAsked = false;
  while (true) {
    if (op->isDone()) {
      // A failed load keeps this scene; its error line was already written.
      co_await engine::WaitForSeconds(kDoneWait);
      co_return;
    }
    const float p = op->progress();
    // Built and waiting: the programs the level draws with are compiled behind the bar.
    if (p >= kHeldProgress && !warmUpAsked) {
      // The request is made at most once, even when there is no render system to take it.
      if (engine::RenderSystem* render = engine::RenderSystem::Find(world()))
        render->RequestWarmUp();
      warmUpAsked = true;
    }
    FakeFill(p);
    // Both checks matter: a step with a percentage above 95 can complete the fake fill while the
    // real load is still running.
    if (p >= kHeldProgress && isFakeDone) op->allowSceneActivation = true;
    co_await engine::NextFrame();
  }
}

engine::FieldOps engine::FieldTraits<LoadingDataClass>::MakeOps() {
  return {"loading step",
          [](const void* src, void* dst) {
            *static_cast<LoadingDataClass*>(dst) = *static_cast<const LoadingDataClass*>(src);
          },
          nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            const auto& d = *static_cast<const LoadingDataClass*>(f);
            out = {{"percentage", d.percentage}, {"time", d.time}};
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            auto& d = *static_cast<LoadingDataClass*>(f);
            // The contains checks must come before the lookups, since operator[] on a const json
            // object is undefined for a missing key.
            if (!in.is_object() || !in.contains("percentage") || !in.contains("time") ||
                !in["percentage"].is_number() || !in["time"].is_number()) {
              error = "expected a step {\"percentage\": number, \"time\": number}, got " +
                      fields::Describe(in);
              return false;
            }
            // Assigned only after both values have passed, so a rejected step leaves the target
            // unchanged.
            d.percentage = in["percentage"].get<float>();
            d.time = in["time"].get<float>();
            return true;
          }};
}

BH_REFLECT(LoadingScene) {
  return engine::TypeBuilder<LoadingScene>("LoadingScene")
      .Field<&LoadingScene::sceneName>("sceneName")
      .Field<&LoadingScene::fillBar>("fillBar")
      .Field<&LoadingScene::loadingDataList>("loadingDataList")
      .Field<&LoadingScene::fillSpeed>("fillSpeed")
      .Build();
}
