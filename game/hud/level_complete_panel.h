#pragma once
// LevelCompletePanel: the "Level complete" screen. When the level's progress driver reports
// every site complete, it stops the level's stats, waits `showDelay` seconds (the last
// building's effect and unlock play), switches on `townCamera` (a view over the finished town)
// and opens: a title with the level number, the stats (time, items collected, cash collected)
// and a Next button wired to Next(), which calls LevelManager::NextLevel (the next level number
// is stored before the loading scene opens it). A scene whose sites were all complete before it
// started shows the panel again, so a restart during the panel comes back to it.
//
// While the panel waits for a decoration room to close (the last building may own one), it
// does not open. Opening, it switches off what it would only half cover (`hideOnShow`).
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/shell/game_ui_panel.h"

namespace engine {
class Text;
}
class LevelProgressDriver;
class LevelStats;

class LevelCompletePanel : public GameUIPanelSingletone<LevelCompletePanel> {
  BH_OBJECT(LevelCompletePanel, GameUIPanelSingletone<LevelCompletePanel>)

  engine::Ref<LevelProgressDriver> progress;
  engine::Ref<LevelStats> stats;
  /// A camera view of the whole town, switched on with the panel.
  engine::Ref<engine::GameObject> townCamera;
  /// What the panel would leave peeking out from under it (the drag hint on a finished level
  /// started again), switched off when it shows.
  std::vector<engine::Ref<engine::GameObject>> hideOnShow;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> summaryText;
  float showDelay = 3.0f;

  void Start() override;
  /// Opens the next level; later calls in the same scene do nothing.
  void Next();

 protected:
  void OnShow() override;
  void OnHide() override {}

 private:
  void OnLevelComplete();
  void OnOrderCompleted();
  engine::Task ShowLater();

  bool nextCalled_ = false;
};
