#pragma once
// Opening scenes by name: <asset root>/scenes/<name>.json replaces the current scenes, at
// once (at the end of the frame) or built in the background over several frames.
//
//   engine::SceneManager::LoadScene("level1");            // switches at the end of this frame
//   auto op = engine::SceneManager::LoadSceneAsync("level2");
//   op->allowSceneActivation = false;                     // holds at progress 0.9
//   ...                                                   // later: op->allowSceneActivation = true
//
// Replacing: every loaded scene but the kept one is unloaded with its destruction calls
// (OnDisable, OnDestroy), then the new scene becomes active and its objects get Awake and
// OnEnable, all of them already in place with their fields. The new scene is built before
// the old one goes, so a scene that fails to load logs one error line ("scene: <file>:
// <object path>: <Type>.<field>: <what>") and the current scene stays.
// One SceneManager per World (a WorldSystem, made on first use).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/load_result.h"
#include "engine/core/world.h"

namespace engine {

class SceneBuild;

/// A background scene load, shared between the SceneManager and the code that started it.
class AsyncOperation {
 public:
  /// 0 to 0.9 while the file is read (first frame) and built (the following frames); stays at
  /// 0.9 while activation is held back; 1 once the scene is active.
  float progress() const { return progress_; }
  /// The scene is active, or the load failed.
  bool isDone() const { return done_; }
  /// The load failed (its error was logged) and the current scene stayed.
  bool failed() const { return failed_; }
  /// While false, the built scene waits at progress 0.9. Set it any time.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

class SceneManager final : public WorldSystem {
 public:
  explicit SceneManager(World& world);
  ~SceneManager() override;

  /// The manager of `world`, made on first use (call outside the World's system loops).
  static SceneManager& Of(World& world);

  // On World::Current().
  static void LoadScene(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static SceneInfo GetActiveScene();

  /// Opens the scene at the end of the current frame (or of the next Step outside a frame).
  void Load(std::string_view name);
  /// Starts a background load; its first step runs at the end of the current frame.
  std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name);
  /// Builds and activates the scene now. Valid outside World::Step or in an end-of-frame
  /// action; logs and returns the error on failure (the current scene stays).
  LoadResult LoadNow(std::string_view name);
  SceneInfo ActiveScene() const;

  /// Background build budget: work units per frame (each object counts twice).
  size_t workPerFrame = 500;

 private:
  struct Pending {
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<SceneBuild> build;
    bool begun = false;
  };

  void SchedulePump();
  void Pump();
  bool Advance(Pending& pending);
  std::vector<SceneId> StagingScenes(const SceneBuild* except) const;

  World& world_;
  std::vector<std::unique_ptr<Pending>> pending_;
  bool pumpScheduled_ = false;
};

}  // namespace engine
