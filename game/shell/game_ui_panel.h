#pragma once
// UI panels: screens and pop-ups that show and hide a content object, tell listeners when they
// open and close, and report to GameUIPanelsManager how many full-screen panels are open.
//
//   GameUIPanel                  Show/Hide, OpenedEvent/ClosedEvent, IsPopup
//   GameUIPanelSingletone<T>     static Instance (the last created wins) and static shortcuts
//   GameUIPanelsManager          the global counter of open full-screen panels
//
// Show and Hide are idempotent and do nothing while the panel's own object is inactive in the
// hierarchy. Showing switches the content on first and updates the counter last; hiding
// updates the counter first and switches the content off last. A destroyed open panel leaves
// the counter without calling its close listeners.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class GameUIPanel : public engine::Component {
  BH_OBJECT(GameUIPanel, engine::Component)

  /// Designer input: what is shown and hidden.
  engine::Ref<engine::GameObject> content;
  /// Designer input: open the panel before its first frame (its content may start hidden).
  bool showAtStart = false;
  engine::Event<> OpenedEvent;
  engine::Event<> ClosedEvent;

  /// Whether the panel is open.
  bool IsActive() const { return isActive_; }
  /// Pop-ups are not counted by GameUIPanelsManager.
  virtual bool IsPopup() const { return false; }

  virtual void Show();
  virtual void Hide();
  void Start() override;
  void OnDestroy() override;

 protected:
  virtual void OnShow() = 0;
  virtual void OnHide() = 0;
  void SetIsActive(bool active) { isActive_ = active; }

 private:
  bool isActive_ = false;
};

template <class T>
class GameUIPanelSingletone : public GameUIPanel {
 public:
  using Super = GameUIPanel;

  static T* Instance() { return instance_.Get(); }

  static void ShowPanel() {
    if (T* p = Instance()) p->Show();
  }
  static void HidePanel() {
    if (T* p = Instance()) p->Hide();
  }
  static void RegisterOpenedListener(engine::Delegate<> action) {
    if (T* p = Instance()) p->OpenedEvent.Add(std::move(action));
  }
  static void UnregisterOpenedListener(const engine::Delegate<>& action) {
    if (T* p = Instance()) p->OpenedEvent.Remove(action);
  }
  static void RegisterClosedListener(engine::Delegate<> action) {
    if (T* p = Instance()) p->ClosedEvent.Add(std::move(action));
  }
  static void UnregisterClosedListener(const engine::Delegate<>& action) {
    if (T* p = Instance()) p->ClosedEvent.Remove(action);
  }

  void Awake() override { instance_ = static_cast<T*>(this); }
  void OnDestroy() override {
    GameUIPanel::OnDestroy();
    if (instance_ == static_cast<T*>(this)) instance_ = nullptr;
  }

 private:
  static inline engine::Ref<T> instance_;
};

/// Counts the open full-screen panels for the whole run of the application.
class GameUIPanelsManager {
 public:
  /// Called when the first full-screen panel opens and when the last one closes.
  static inline engine::Event<> OnAnyPanelShow;
  static inline engine::Event<> OnAllPanelsHide;

  static bool IsAnyPanelActive() { return activePanels > 0; }
  static int ActivePanels() { return activePanels; }
  /// Called by panels only, after their IsActive changed.
  static void PanelUpdate(const GameUIPanel& panel);
  /// Back to no open panel and no listeners (tests and a fresh run).
  static void Reset();

 private:
  static inline int activePanels = 0;
};

/// The start screen: its tap area calls TapToStart, which hides it and raises the start event.
class StartPanel : public GameUIPanel {
  BH_OBJECT(StartPanel, GameUIPanel)
  void TapToStart();

 protected:
  void OnShow() override {}
  void OnHide() override {}
};

/// The in-game screen: opens when the game start event is raised.
class GamePlayPanel : public GameUIPanel {
  BH_OBJECT(GamePlayPanel, GameUIPanel)
  void Start() override;

 protected:
  void OnShow() override {}
  void OnHide() override {}
};

class ShoppingPanel : public GameUIPanelSingletone<ShoppingPanel> {
  BH_OBJECT(ShoppingPanel, GameUIPanelSingletone<ShoppingPanel>)

 protected:
  void OnShow() override {}
  void OnHide() override {}
};

class UpgradePanel : public GameUIPanelSingletone<UpgradePanel> {
  BH_OBJECT(UpgradePanel, GameUIPanelSingletone<UpgradePanel>)

 protected:
  void OnShow() override {}
  void OnHide() override {}
};
