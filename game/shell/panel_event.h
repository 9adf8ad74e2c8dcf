#pragma once
// PanelEvent: a shared asset with one show and one hide listener, through which buttons and
// other widgets open and close a panel they do not reference (a UIPanelEventConnector on the
// panel registers the listeners). A registration replaces the previous one.
#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"

class PanelEvent : public engine::Asset {
  BH_OBJECT(PanelEvent, engine::Asset)

  engine::Slot<> showListener;
  engine::Slot<> hideListener;

  /// Calls the show or hide listener when one is set. Bound to widgets in the scenes.
  void Show() { showListener.Invoke(); }
  void Hide() { hideListener.Invoke(); }

  void RegisterShowListener(engine::Delegate<> action) { showListener.Set(std::move(action)); }
  void RegisterHideListener(engine::Delegate<> action) { hideListener.Set(std::move(action)); }
  void UnregisterShowListener() { showListener.Clear(); }
  void UnregisterHideListener() { hideListener.Clear(); }
  void Clear() {
    showListener.Clear();
    hideListener.Clear();
  }
};
