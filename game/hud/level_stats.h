#pragma once
// LevelStats: what the player did in the current level, for the level-complete summary:
// seconds played (scaled game time), items picked up onto the vehicle and cash collected.
// Kept in the store under "LevelStats_level", "_seconds", "_items" and "_cash"; a record of
// another level number starts afresh at zero, so the counts begin again with every level.
// Written when an order completes (Save), when the app pauses or quits, and when the level
// ends (Finish, after which nothing more is counted), the four values in one store group; a
// killed process loses only the seconds and pickups since the last write.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

class LevelStats : public engine::Component {
  BH_OBJECT(LevelStats, engine::Component)

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override { Save(); }

  void Save();
  /// Stops counting and saves.
  void Finish();

  float Seconds() const { return seconds_; }
  int32_t Items() const { return items_; }
  int32_t CashEarned() const { return cash_; }

  /// "Time 12:05", whole minutes and seconds.
  static std::string TimeText(float seconds);

 private:
  engine::Task Listen();
  void OnItemChanged(const std::string& name, int32_t oldValue, int32_t newValue,
                     engine::Transform* origin);

  float seconds_ = 0;
  int32_t items_ = 0;
  int32_t cash_ = 0;
  bool finished_ = false;
};
