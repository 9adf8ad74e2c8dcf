/*
 * Connects the end of a level to its final screen. Each completed order saves the stats; the
 * driver's completion event freezes them and starts a task that waits out the delay and any open
 * decoration screen, then switches the camera and shows the panel. Showing fills in the texts from
 * the frozen stats, and Next moves on from there.
 */
#include "game/hud/level_complete_panel.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"
#include "game/decor/ui_manager.h"
#include "game/hud/level_progress_driver.h"
#include "game/hud/level_stats.h"
#include "game/orders/order_manager.h"
#include "game/shell/level_manager.h"
#include "game/shell/level_number.h"

void LevelCompletePanel::Start() {
  GameUIPanel::Start();
  if (townCamera) townCamera->SetActive(false);
  LevelProgressDriver* driver = progress.Get();
  if (!driver) {
    engine::log::Error("hud: LevelCompletePanel on '{0}' has no progress driver",
                       gameObject().Name());
    return;
  }
  // The driver's first refresh comes a frame after its own start, so when both start in the same
  // frame this listener is in place before an already finished level is reported.
  driver->OnLevelCompleteEvent.Add(this, &LevelCompletePanel::OnLevelComplete);
  for (const auto& site : driver->sites)
    if (site) site->OnOrderCompletedEvent.Add(this, &LevelCompletePanel::OnOrderCompleted);
}

void LevelCompletePanel::OnOrderCompleted() {
  if (stats) stats->Save();
}

void LevelCompletePanel::OnLevelComplete() {
  if (stats) stats->Finish();
  engine::log::Info("level {0} complete", LevelNumber::Value());
  StartTask(ShowLater(), "ShowLater");
}

engine::Task LevelCompletePanel::ShowLater() {
  co_await engine::WaitForSeconds(showDelay);
  for (;;) {
    // Looked up anew on each pass, every half second; with no UIManager there is nothing to wait
    // for.
    const UIManager* ui = UIManager::instance.Get();
    if (!ui || (!ui->IsDecorStartMenuActive() && !ui->IsDecorViewActive())) break;
    co_await engine::WaitForSeconds(0.5f);
  }
  if (townCamera) townCamera->SetActive(true);
  Show();
}

void LevelCompletePanel::OnShow() {
  for (const engine::Ref<engine::GameObject>& covered : hideOnShow)
    if (covered) covered->SetActive(false);
  if (titleText) titleText->text = fmt::format("Level {0} complete", LevelNumber::Value());
  if (summaryText && stats) {
    summaryText->text =
        fmt::format("Time {0}\nItems collected {1}\nCash collected {2}",
                    LevelStats::TimeText(stats->Seconds()), stats->Items(), stats->CashEarned());
  }
}

void LevelCompletePanel::Next() {
  // Ignored until the panel is active, and the flag lets just one press through, so a double tap
  // does not advance two levels.
  if (nextCalled_ || !IsActive()) return;
  nextCalled_ = true;
  LevelManager::NextLevel();
}

BH_REFLECT(LevelCompletePanel) {
  return engine::TypeBuilder<LevelCompletePanel>("LevelCompletePanel")
      .Field<&LevelCompletePanel::progress>("progress")
      .Field<&LevelCompletePanel::stats>("stats")
      .Field<&LevelCompletePanel::townCamera>("townCamera")
      .Field<&LevelCompletePanel::hideOnShow>("hideOnShow")
      .Field<&LevelCompletePanel::titleText>("titleText")
      .Field<&LevelCompletePanel::summaryText>("summaryText")
      .Field<&LevelCompletePanel::showDelay>("showDelay")
      .Operation("Next", &LevelCompletePanel::Next)
      .Build();
}
