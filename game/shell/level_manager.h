#pragma once
// Level flow. LevelManager holds the ordered list of level scenes; level numbers count from 1
// and wrap around the list, so with three levels level 4 opens the first again. Loading, in the
// start-up scene, opens the stored level before its first frame.
//
// With `loadingScene` set, LoadLevel opens that scene instead and hands it the level's name:
// a LoadingScene whose own `sceneName` is empty then opens the level behind its progress bar.
//
// With `keepAcrossScenes` the manager's object (a root) moves to the kept scene, so the levels'
// own buttons (the level-complete panel's Next) reach it; a second such manager made while one
// lives (the start-up scene opened again) destroys its own object.
//
// The start-up scene needs a GameResourceManager (for LevelNumber) created before Loading's
// first frame. An empty list or a level number below 1 is a configuration error: one error
// line, and nothing is opened (below 1: the first level is opened).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class LevelManager : public engine::Component {
  BH_OBJECT(LevelManager, engine::Component)

  /// Designer input: the level scenes, in level order.
  std::vector<std::string> allScenes;
  /// Designer input: a scene with a LoadingScene that opens the level; empty opens it directly.
  std::string loadingScene;
  /// Designer input: keep the manager across scene loads.
  bool keepAcrossScenes = false;

  void Awake() override;
  void OnDestroy() override;

  /// The scene of the stored level: position (LevelNumber − 1) mod the list's length. Empty
  /// after an error line when there is no live manager or its list is empty.
  static std::string LevelSceneName();
  /// Opens the stored level, replacing the current scenes (through `loadingScene` when set).
  static void LoadLevel();
  /// LevelNumber += 1 (stored at once), then LoadLevel.
  static void NextLevel();
  /// Reopens the active scene.
  static void RestartLevel();

  /// The level that the last LoadLevel handed to the loading scene.
  static const std::string& PendingLevel() { return pendingLevel_; }

 private:
  static inline engine::Ref<LevelManager> Instance;
  static inline std::string pendingLevel_;
};

/// Opens the stored level before its first frame (the start-up scene's loader).
class Loading : public engine::Component {
  BH_OBJECT(Loading, engine::Component)
  void Start() override;
};
