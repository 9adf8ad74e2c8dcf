/*
 * Runs scene loads at the end of a frame, either whole or one slice per frame. Load queues
 * LoadNow, which drives a SceneBuild from start to finish. LoadAsync adds an entry to the pending
 * list, and Pump advances each entry and reschedules itself while some remain. Both routes end in
 * SceneBuild's Activate or Discard, and Activate is told which other scenes are still being staged
 * so that it spares them.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/scene/scene_build.h"

namespace engine {
namespace {
std::string ScenePath(std::string_view name) {
  return "scenes/" + std::string(name);
}
}  // namespace

SceneManager::SceneManager(World& world) : world_(world) {}

// Staged objects belong to the World, which destroys them with everything else.
SceneManager::~SceneManager() = default;

// The manager is made on first request and handed to the world, so one instance serves each world.
SceneManager& SceneManager::Of(World& world) {
  if (auto* manager = world.GetSystem<SceneManager>()) return *manager;
  return *world.AddSystem(std::make_unique<SceneManager>(world));
}

void SceneManager::LoadScene(std::string_view name) {
  Of(World::Current()).Load(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  return Of(World::Current()).LoadAsync(name);
}

SceneInfo SceneManager::GetActiveScene() {
  return Of(World::Current()).ActiveScene();
}

SceneInfo SceneManager::ActiveScene() const {
  return {world_.activeScene(), world_.SceneName(world_.activeScene())};
}

void SceneManager::Load(std::string_view name) {
  // The name is copied because the caller's view may be gone by the end of the frame. The result
  // of LoadNow is dropped here, so a failure shows only in the log.
  world_.AtEndOfFrame([this, name = std::string(name)] { LoadNow(name); });
}

LoadResult SceneManager::LoadNow(std::string_view name) {
  SceneBuild build(world_, std::string(name), ScenePath(name));
  std::string error;
  // Step relies on the builder that Begin makes, so the short-circuit matters. The SIZE_MAX budget
  // lets the whole scene build in one call.
  if (!build.Begin(error) || !build.Step(SIZE_MAX, error)) {
    log::Error("scene: {0}", error);
    build.Discard();
    return LoadResult::Fail(error);
  }
  build.Activate(StagingScenes(&build));
  return LoadResult::Ok();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(std::string_view name) {
  auto pending = std::make_unique<Pending>();
  pending->op = std::make_shared<AsyncOperation>();
  pending->build = std::make_unique<SceneBuild>(world_, std::string(name), ScenePath(name));
  std::shared_ptr<AsyncOperation> op = pending->op;
  pending_.push_back(std::move(pending));
  SchedulePump();
  return op;
}

void SceneManager::SchedulePump() {
  // Several loads started in one frame share a single queued Pump.
  if (pumpScheduled_) return;
  pumpScheduled_ = true;
  world_.AtEndOfFrame([this] { Pump(); });
}

// One step of every background load per frame. Activation runs Awake calls, which may start
// new loads: those join the list and take their first step next frame.
void SceneManager::Pump() {
  // Cleared before the loop so that a load started from an Awake call can queue the next Pump; the
  // call at the end then finds it already queued.
  pumpScheduled_ = false;
  const size_t count = pending_.size();
  for (size_t i = 0; i < count; ++i) {
    // The entry is held by pointer because a load started during Advance may reallocate the list;
    // the Pending object itself does not move.
    Pending* pending = pending_[i].get();
    if (!Advance(*pending)) pending->op->done_ = true;
  }
  std::erase_if(pending_, [](const auto& p) { return p->op->done_; });
  if (!pending_.empty()) SchedulePump();
}

// Returns true while the load needs more frames, false once it has activated or failed. Begin
// takes a turn of its own, and activation can follow in the same turn as the last Step.
bool SceneManager::Advance(Pending& pending) {
  AsyncOperation& op = *pending.op;
  SceneBuild& build = *pending.build;
  std::string error;
  bool ok = true;
  if (!pending.begun) {
    pending.begun = true;
    ok = build.Begin(error);
    if (ok) op.progress_ = 0.1f;
  } else if (!build.built()) {
    ok = build.Step(workPerFrame, error);
    // Building fills the range from 0.1 to 0.9: half done reads as 0.1 + 0.8 * 0.5 = 0.5.
    if (ok) op.progress_ = 0.1f + 0.8f * build.fraction();
  }
  if (!ok) {
    log::Error("scene: {0}", error);
    build.Discard();
    op.failed_ = true;
    return false;
  }
  if (build.built()) op.progress_ = 0.9f;
  // A finished build waits here at 0.9, turn after turn, until activation is allowed.
  if (!build.built() || !op.allowSceneActivation) return true;
  build.Activate(StagingScenes(&build));
  op.progress_ = 1.0f;
  return false;
}

std::vector<SceneId> SceneManager::StagingScenes(const SceneBuild* except) const {
  std::vector<SceneId> out;
  // Loads not yet begun have no scene to protect. Finished ones are left out too, so when two
  // loads activate in one Pump, the later replaces the earlier.
  for (const auto& p : pending_)
    if (p->begun && p->build.get() != except && !p->op->done_) out.push_back(p->build->scene());
  return out;
}

}  // namespace engine
