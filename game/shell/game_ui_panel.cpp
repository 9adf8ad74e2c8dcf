/*
 * Opens and closes panels and keeps one global count of the open ones that are not pop-ups. Show,
 * Hide and OnDestroy change the panel's flag and then call PanelUpdate, which reads the new flag
 * to step the count up or down. The start panel and the in-game panel are linked only by the game
 * start event, which one raises and the other listens for.
 */
#include "game/shell/game_ui_panel.h"

#include "engine/core/game_object.h"
#include "game/shell/game_event_simple.h"

void GameUIPanel::Show() {
  if (!gameObject().activeInHierarchy() || isActive_) return;
  // Set before the callbacks, so a listener that calls Show again stops at the guard above.
  isActive_ = true;
  if (content) content->SetActive(true);
  OnShow();
  OpenedEvent.Invoke();
  GameUIPanelsManager::PanelUpdate(*this);
}

void GameUIPanel::Hide() {
  if (!gameObject().activeInHierarchy() || !isActive_) return;
  isActive_ = false;
  GameUIPanelsManager::PanelUpdate(*this);
  OnHide();
  ClosedEvent.Invoke();
  if (content) content->SetActive(false);
}

void GameUIPanel::Start() {
  if (showAtStart) Show();
}

void GameUIPanel::OnDestroy() {
  if (!isActive_) return;
  // PanelUpdate steps by the flag, so it must drop first; otherwise the destroyed panel would be
  // added to the count instead of removed.
  isActive_ = false;
  GameUIPanelsManager::PanelUpdate(*this);
}

void GameUIPanelsManager::PanelUpdate(const GameUIPanel& panel) {
  if (panel.IsPopup()) return;
  // Tested before the count changes, so listeners of this event still read ActivePanels as 0.
  // Opening two panels and closing both takes the count through 0, 1, 2, 1, 0 and raises each
  // event once.
  if (panel.IsActive() && activePanels == 0) OnAnyPanelShow.Invoke();
  activePanels += panel.IsActive() ? 1 : -1;
  if (activePanels == 0 && !panel.IsActive()) OnAllPanelsHide.Invoke();
}

void GameUIPanelsManager::Reset() {
  activePanels = 0;
  OnAnyPanelShow.Clear();
  OnAllPanelsHide.Clear();
}

void StartPanel::TapToStart() {
  // Hiding first takes this panel out of the count before any listener of the start event opens
  // another one.
  Hide();
  GameStartEvent::Invoke();
}

void GamePlayPanel::Start() {
  // With showAtStart the panel is open already, and a later start event then changes nothing.
  GameUIPanel::Start();
  GameStartEvent::Register(
      engine::Delegate<>::Bind(static_cast<GameUIPanel*>(this), &GameUIPanel::Show));
}

BH_REFLECT(GameUIPanel) {
  return engine::TypeBuilder<GameUIPanel>("GameUIPanel")
      .Field<&GameUIPanel::content>("content")
      .Field<&GameUIPanel::showAtStart>("showAtStart")
      .Operation("Show", &GameUIPanel::Show)
      .Operation("Hide", &GameUIPanel::Hide)
      .Build();
}

BH_REFLECT(StartPanel) {
  return engine::TypeBuilder<StartPanel>("StartPanel")
      .Operation("TapToStart", &StartPanel::TapToStart)
      .Build();
}

BH_REFLECT(GamePlayPanel) {
  return engine::TypeBuilder<GamePlayPanel>("GamePlayPanel").Build();
}

BH_REFLECT(ShoppingPanel) {
  return engine::TypeBuilder<ShoppingPanel>("ShoppingPanel").Build();
}

BH_REFLECT(UpgradePanel) {
  return engine::TypeBuilder<UpgradePanel>("UpgradePanel").Build();
}
