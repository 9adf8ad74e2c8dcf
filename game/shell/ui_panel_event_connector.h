#pragma once
// UIPanelEventConnector: lets a PanelEvent asset open and close the GameUIPanel on the same
// object. While enabled it owns the event's show and hide listeners (replacing whatever was
// registered); when disabled or destroyed it clears both, whoever set them last.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class GameUIPanel;
class PanelEvent;

class UIPanelEventConnector : public engine::Component {
  BH_OBJECT(UIPanelEventConnector, engine::Component)

  /// Designer input: the event that drives the panel.
  engine::Ref<PanelEvent> panelEvent;

  void Awake() override;
  void OnEnable() override { RegisterListeneters(); }
  void OnDisable() override { UnregisterListeners(); }
  void OnDestroy() override { UnregisterListeners(); }

  void RegisterListeneters();
  void UnregisterListeners();

 private:
  engine::Ref<GameUIPanel> uiPanel;
};
