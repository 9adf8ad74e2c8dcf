/*
 * Works out which scene the stored level number stands for and opens it, directly or through a
 * loading scene. The level lookups go through Instance, which Awake sets and OnDestroy clears, so
 * they need a manager that has already awoken. NextLevel stores the raised number before calling
 * LoadLevel, which reads it back through LevelSceneName.
 */
#include "game/shell/level_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "game/shell/level_number.h"

void LevelManager::Awake() {
  if (keepAcrossScenes) {
    // Only a kept manager gives way to another kept one; in all other cases the newcomer takes
    // over Instance.
    if (Instance && Instance != this && Instance->keepAcrossScenes) {
      world().Destroy(&gameObject());
      return;
    }
    if (!transform().parent()) world().DontDestroyOnLoad(gameObject());
  }
  Instance = this;
}

void LevelManager::OnDestroy() {
  // A duplicate destroyed in Awake, or a manager already replaced, must not clear the reference to
  // the current one.
  if (Instance == this) Instance = nullptr;
}

std::string LevelManager::LevelSceneName() {
  LevelManager* manager = Instance.Get();
  if (!manager) {
    engine::log::Error("levels: no live LevelManager to pick a level from");
    return {};
  }
  const auto& scenes = manager->allScenes;
  if (scenes.empty()) {
    engine::log::Error("levels: LevelManager on '{0}': allScenes is empty",
                       manager->gameObject().Name());
    return {};
  }
  int level = LevelNumber::Value();
  if (level < 1) {
    engine::log::Error("levels: level number {0} is below 1; opening the first level", level);
    level = 1;
  }
  // With 3 scenes, level 5 gives (5 - 1) % 3 = 1, the second scene. The check above keeps level -
  // 1 from going negative before the cast to an unsigned type.
  const size_t index = static_cast<size_t>(level - 1) % scenes.size();
  return scenes[index];
}

void LevelManager::LoadLevel() {
  const std::string level = LevelSceneName();
  if (level.empty()) return;
  // No null check is needed: a non-empty name is returned only when Instance is live.
  const LevelManager* manager = Instance.Get();
  if (!manager->loadingScene.empty()) {
    // Stored before the load is requested, so the loading scene finds the name when it starts.
    pendingLevel_ = level;
    engine::SceneManager::LoadScene(manager->loadingScene);
  } else {
    engine::SceneManager::LoadScene(level);
  }
}

void LevelManager::NextLevel() {
  // Past the last level the count stays there instead of wrapping to a negative level.
  LevelNumber::SetValue(std::min(LevelNumber::Value(), LevelNumber::kLastLevel - 1) + 1);
  LoadLevel();
}

void LevelManager::RestartLevel() {
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void Loading::Start() {
  LevelManager::LoadLevel();
}

BH_REFLECT(LevelManager) {
  return engine::TypeBuilder<LevelManager>("LevelManager")
      .Field<&LevelManager::allScenes>("allScenes")
      .Field<&LevelManager::loadingScene>("loadingScene")
      .Field<&LevelManager::keepAcrossScenes>("keepAcrossScenes")
      .Order(-900)
      .Build();
}

BH_REFLECT(Loading) {
  return engine::TypeBuilder<Loading>("Loading").Build();
}
