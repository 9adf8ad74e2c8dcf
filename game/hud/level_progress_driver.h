#pragma once
// LevelProgressDriver: fills the level circle with the level's building progress. Each listed
// site counts 1 once it is completed (its stored "_isCompleted" flag) and its current order's
// progress (0 to 1) otherwise; a site not yet unlocked counts 0. The circle's target is the mean
// over the sites, refreshed at start and after every delivery step and completion. Once every
// listed site is complete, OnLevelCompleteEvent is raised (once per scene, also at the start of
// a scene whose sites were all completed before).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

class OrderManager;
class LevelProgress_Circle;

class LevelProgressDriver : public engine::Component {
  BH_OBJECT(LevelProgressDriver, engine::Component)

  /// The level's sites, each by its order manager.
  std::vector<engine::Ref<OrderManager>> sites;
  /// The circle; the live LevelProgress_Circle when empty.
  engine::Ref<LevelProgress_Circle> circle;

  void Start() override;
  void Refresh();
  /// The mean progress of the sites, 0 to 1.
  float Progress() const;
  /// Whether every listed site is complete (false without sites).
  bool IsLevelComplete() const;

  engine::Event<> OnLevelCompleteEvent;

 private:
  engine::Task FirstRefresh();

  /// Each site's stored completion key, made once at start (parallel to `sites`), so a refresh
  /// after every delivery step builds no strings.
  std::vector<std::string> completedKeys_;
  bool completeRaised_ = false;
};
