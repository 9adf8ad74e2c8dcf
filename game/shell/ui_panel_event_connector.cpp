/*
 * Points a PanelEvent's two listeners at the GameUIPanel on the same object. Awake looks the panel
 * up once, and registration depends on that lookup having run.
 */
#include "game/shell/ui_panel_event_connector.h"

#include "engine/log/log.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/panel_event.h"

void UIPanelEventConnector::Awake() {
  uiPanel = GetComponent<GameUIPanel>();
  if (!uiPanel)
    engine::log::Error("panels: UIPanelEventConnector on '{0}' has no GameUIPanel beside it",
                       gameObject().Name());
}

void UIPanelEventConnector::RegisterListeneters() {
  // With the event or the panel missing, this returns before touching the event, so listeners
  // registered earlier stay in place.
  if (!panelEvent || !uiPanel) return;
  GameUIPanel* panel = uiPanel.Get();
  panelEvent->RegisterShowListener(engine::Delegate<>::Bind(panel, &GameUIPanel::Show));
  panelEvent->RegisterHideListener(engine::Delegate<>::Bind(panel, &GameUIPanel::Hide));
}

void UIPanelEventConnector::UnregisterListeners() {
  if (panelEvent) panelEvent->Clear();
}

BH_REFLECT(UIPanelEventConnector) {
  return engine::TypeBuilder<UIPanelEventConnector>("UIPanelEventConnector")
      .Field<&UIPanelEventConnector::panelEvent>("panelEvent")
      .Build();
}
