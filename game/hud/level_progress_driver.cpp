/*
 * Turns the state of the listed sites into one fill value and one completion event. Start caches
 * the storage keys and subscribes to the sites, and a task does the first refresh a frame later;
 * from then on each site event recomputes the result from the stored flags and current orders.
 * Completion is read from the store, so a refresh counts a site as complete only once its flag is
 * written.
 */
#include "game/hud/level_progress_driver.h"

#include "game/hud/level_progress_circle.h"
#include "game/orders/order_info.h"
#include "game/orders/order_manager.h"
#include "game/shell/level_number.h"
#include "game/shell/stored_flags.h"

void LevelProgressDriver::Start() {
  completeRaised_ = false;
  completedKeys_.clear();
  // An empty site still gets an entry, an empty string, so that index i means the same site in
  // both lists.
  for (const auto& site : sites)
    completedKeys_.push_back(site ? site->saveKey + "_isCompleted" : std::string());
  for (const auto& site : sites) {
    if (!site) continue;
    site->OnResourceRecieveEvent.Add(this, &LevelProgressDriver::Refresh);
    site->OnOrderCompletedEvent.Add(this, &LevelProgressDriver::Refresh);
  }
  StartTask(FirstRefresh(), "refresh");
}

// One frame later, so the circle (which may have survived from an earlier level scene) has
// started; it then shows this scene's level number and the sites' progress.
engine::Task LevelProgressDriver::FirstRefresh() {
  co_await engine::NextFrame();
  LevelProgress_Circle* target = circle ? circle.Get() : LevelProgress_Circle::instance.Get();
  if (target) target->RefreshAll(LevelNumber::Value());
  Refresh();
}

float LevelProgressDriver::Progress() const {
  if (sites.empty()) return 0;
  float sum = 0;
  for (size_t i = 0; i < sites.size(); ++i) {
    const OrderManager* manager = sites[i].Get();
    if (!manager) continue;
    const OrderInfo* order = manager->CurrentOrderInfo();
    // The fallback builds the key on the spot for a call made before Start has filled the list.
    const bool completed = i < completedKeys_.size()
                               ? StoredFlags::GetBool(completedKeys_[i], false)
                               : StoredFlags::GetBool(manager->saveKey + "_isCompleted", false);
    if (completed)
      sum += 1;
    else if (order)
      sum += order->ProgressPercentage();
  }
  // Empty entries and sites with no order add 0 but still count in the divisor: one complete, one
  // half done and one empty give 1.5 / 3 = 0.5.
  return sum / static_cast<float>(sites.size());
}

bool LevelProgressDriver::IsLevelComplete() const {
  if (sites.empty()) return false;
  for (size_t i = 0; i < sites.size(); ++i) {
    const OrderManager* manager = sites[i].Get();
    // A single empty entry keeps the level from completing.
    if (!manager) return false;
    const bool completed = i < completedKeys_.size()
                               ? StoredFlags::GetBool(completedKeys_[i], false)
                               : StoredFlags::GetBool(manager->saveKey + "_isCompleted", false);
    if (!completed) return false;
  }
  return true;
}

void LevelProgressDriver::Refresh() {
  LevelProgress_Circle* target = circle ? circle.Get() : LevelProgress_Circle::instance.Get();
  if (target) target->Fill_Change(Progress());
  if (!completeRaised_ && IsLevelComplete()) {
    // Set before the event, so a listener that causes another refresh cannot raise it twice.
    completeRaised_ = true;
    OnLevelCompleteEvent.Invoke();
  }
}

BH_REFLECT(LevelProgressDriver) {
  return engine::TypeBuilder<LevelProgressDriver>("LevelProgressDriver")
      .Field<&LevelProgressDriver::sites>("sites")
      .Field<&LevelProgressDriver::circle>("circle")
      .Build();
}
