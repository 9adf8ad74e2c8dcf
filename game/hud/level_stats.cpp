/*
 * Counts play time and pickups for one level and keeps them across restarts. Start resumes the
 * stored record if it belongs to the current level, then a task subscribes to the player's
 * inventory; Update adds frame time and item events add gains until Finish stops both. Save writes
 * the running totals without ending the count.
 */
#include "game/hud/level_stats.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/level_number.h"
#include "game/stacking/resource_inventory.h"
#include "game/vehicle/player_manager.h"

namespace {
constexpr const char* kLevelKey = "LevelStats_level";
constexpr const char* kSecondsKey = "LevelStats_seconds";
constexpr const char* kItemsKey = "LevelStats_items";
constexpr const char* kCashKey = "LevelStats_cash";
}  // namespace

void LevelStats::Start() {
  if (engine::Store::GetInt(kLevelKey, 0) == LevelNumber::Value()) {
    seconds_ = static_cast<float>(engine::Store::GetInt(kSecondsKey, 0));
    items_ = engine::Store::GetInt(kItemsKey, 0);
    cash_ = engine::Store::GetInt(kCashKey, 0);
  } else {
    seconds_ = 0;
    items_ = cash_ = 0;
  }
  StartTask(Listen(), "listen");
}

// From the second frame on, so the pile restored at start is not counted as picked up.
engine::Task LevelStats::Listen() {
  co_await engine::NextFrame();
  PlayerManager* player = PlayerManager::instance.Get();
  if (player && player->resourceInventory)
    player->resourceInventory->ItemValueChangedEvent.Add(this, &LevelStats::OnItemChanged);
}

void LevelStats::OnItemChanged(const std::string& name, int32_t oldValue, int32_t newValue,
                               engine::Transform* /*origin*/) {
  // Only increases count: a change from 3 to 5 adds 2, and a later drop to 4 takes nothing back.
  if (finished_ || newValue <= oldValue) return;
  if (name == "cash")
    cash_ += newValue - oldValue;
  else
    items_ += newValue - oldValue;
}

void LevelStats::Update() {
  if (!finished_) seconds_ += world().time().deltaTime;
}

void LevelStats::OnApplicationPause(bool paused) {
  if (paused) Save();
}

void LevelStats::Save() {
  engine::Store::Group record;  // one level's record: all four values or none
  engine::Store::SetInt(kLevelKey, LevelNumber::Value());
  // Stored as whole seconds, so a resumed level starts from the rounded value.
  engine::Store::SetInt(kSecondsKey, static_cast<int32_t>(std::lround(seconds_)));
  engine::Store::SetInt(kItemsKey, items_);
  engine::Store::SetInt(kCashKey, cash_);
}

void LevelStats::Finish() {
  if (finished_) return;
  finished_ = true;
  Save();
}

std::string LevelStats::TimeText(float seconds) {
  // Rounded before the split, so 59.6 gives 1:00 and not 0:60; 725 gives 12:05, and zero or less
  // gives 0:00.
  const long total = seconds > 0 ? std::lround(seconds) : 0;
  return fmt::format("{0}:{1:02}", total / 60, total % 60);
}

BH_REFLECT(LevelStats) {
  return engine::TypeBuilder<LevelStats>("LevelStats").Operation("Save", &LevelStats::Save).Build();
}
