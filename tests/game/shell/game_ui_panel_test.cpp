/*
 * Drives panels through showing, hiding, destruction, the static shortcuts, event connectors and
 * the tap that starts play, checking the shared count of open panels along the way. The probe
 * panel and the fixture's two manager listeners append to the same list of strings, so a test can
 * compare the exact order of hooks, events and counter changes. That count is static state, which
 * is why the fixture resets it on both sides of a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/events_manager.h"
#include "game/shell/game_event_simple.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/panel_event.h"
#include "game/shell/ui_panel_event_connector.h"
#include "tests/support/world_fixture.h"

using Lines = std::vector<std::string>;

namespace {

// Records what it can see at each step of showing and hiding.
class ProbePanel : public GameUIPanel {
  BH_OBJECT(ProbePanel, GameUIPanel)
  Lines* steps = nullptr;
  bool popup = false;
  bool IsPopup() const override { return popup; }

 protected:
  void OnShow() override { Note("OnShow"); }
  void OnHide() override { Note("OnHide"); }

 public:
  // Captures the content state and the counter at the moment of the call, which is how the order
  // inside Show and Hide becomes visible. Both steps and content are dereferenced unchecked, so
  // they must be set before the panel is first shown.
  void Note(const std::string& what) {
    steps->push_back(what + " content=" + (content->activeSelf() ? "on" : "off") +
                     " count=" + std::to_string(GameUIPanelsManager::ActivePanels()));
  }
};
BH_REFLECT(ProbePanel) {
  return engine::TypeBuilder<ProbePanel>("ProbePanel").Build();
}

class GameUIPanelTest : public testkit::WorldTest {
 protected:
  GameUIPanelTest() {
    GameUIPanelsManager::Reset();
    GameUIPanelsManager::OnAnyPanelShow.Add([this] { steps.push_back("any shown"); });
    GameUIPanelsManager::OnAllPanelsHide.Add([this] { steps.push_back("all hidden"); });
  }
  // The world belongs to the base class and is destroyed after steps, so a panel that goes down
  // with it must no longer reach the listeners that write to steps.
  ~GameUIPanelTest() override { GameUIPanelsManager::Reset(); }

  // Builds the panel on an inactive object and switches it on last, so it wakes with content
  // already set. Only a ProbePanel gets the recording listeners; other panel types leave steps to
  // the manager's two lines.
  template <class P = ProbePanel>
  P* MakePanel(const std::string& name) {
    engine::GameObject* go = MakeInactive(name);
    engine::GameObject* content = Make(name + "/content", go);
    content->SetActive(false);
    auto* panel = go->AddComponent<P>();
    panel->content = content;
    if constexpr (std::is_same_v<P, ProbePanel>) {
      panel->steps = &steps;
      panel->OpenedEvent.Add([panel] { panel->Note("opened"); });
      panel->ClosedEvent.Add([panel] { panel->Note("closed"); });
    }
    go->SetActive(true);
    return panel;
  }

  Lines steps;
};

TEST_F(GameUIPanelTest, ShowAndHideRunTheirStepsInOrder) {
  ProbePanel* panel = MakePanel("shop");
  panel->Show();
  EXPECT_TRUE(panel->IsActive());
  panel->Hide();
  EXPECT_FALSE(panel->IsActive());
  // Content first and the counter last when showing; the reverse when hiding.
  EXPECT_EQ(steps, (Lines{"OnShow content=on count=0", "opened content=on count=0", "any shown",
                          "all hidden", "OnHide content=on count=0", "closed content=on count=0"}));
  // The "closed" line still saw the content on, so this check is what shows that Hide switches it
  // off after the event.
  EXPECT_FALSE(panel->content->activeSelf());
}

TEST_F(GameUIPanelTest, RepeatedShowOrHideAndInactivePanelsDoNothing) {
  ProbePanel* panel = MakePanel("shop");
  panel->Hide();  // never shown
  panel->Show();
  steps.clear();
  panel->Show();
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(GameUIPanelsManager::ActivePanels(), 1);

  // Switching the object off is not a hide: the panel keeps its open state, and Hide then returns
  // without running a step.
  panel->gameObject().SetActive(false);
  panel->Hide();
  EXPECT_TRUE(panel->IsActive());
  EXPECT_TRUE(steps.empty());
}

TEST_F(GameUIPanelTest, CounterNotifiesOnFirstOpenAndLastCloseAndSkipsPopups) {
  ProbePanel* a = MakePanel("a");
  ProbePanel* b = MakePanel("b");
  ProbePanel* popup = MakePanel("popup");
  popup->popup = true;
  // The count goes 0 to 1 for a, which notifies, then 1 to 2 for b, which does not; the popup
  // leaves it at 2. Hiding a gives 1, so "all hidden" has to wait for b.
  a->Show();
  b->Show();
  popup->Show();
  EXPECT_EQ(GameUIPanelsManager::ActivePanels(), 2);
  a->Hide();
  EXPECT_TRUE(GameUIPanelsManager::IsAnyPanelActive());
  popup->Hide();
  int any = 0, all = 0;
  for (const auto& s : steps) {
    any += s == "any shown";
    all += s == "all hidden";
  }
  EXPECT_EQ(any, 1);
  EXPECT_EQ(all, 0);
  steps.clear();
  b->Hide();
  EXPECT_FALSE(GameUIPanelsManager::IsAnyPanelActive());
  // It comes first because the counter drops before OnHide runs.
  EXPECT_EQ(steps.front(), "all hidden");
}

TEST_F(GameUIPanelTest, DestroyingAnOpenPanelLowersTheCounterWithoutClosing) {
  ProbePanel* panel = MakePanel("shop");
  panel->Show();
  steps.clear();
  world().DestroyImmediate(&panel->gameObject());
  EXPECT_EQ(GameUIPanelsManager::ActivePanels(), 0);
  // Neither an OnHide nor a closed line appears, yet the count still went from 1 to 0.
  EXPECT_EQ(steps, (Lines{"all hidden"}));
}

TEST_F(GameUIPanelTest, SingletonShortcutsReachTheLatestLiveInstance) {
  ShoppingPanel::ShowPanel();  // none yet: nothing happens
  auto* first = MakePanel<ShoppingPanel>("shop 1");
  auto* second = MakePanel<ShoppingPanel>("shop 2");
  EXPECT_EQ(ShoppingPanel::Instance(), second);
  int opened = 0;
  ShoppingPanel::RegisterOpenedListener([&opened] { ++opened; });
  ShoppingPanel::ShowPanel();
  EXPECT_TRUE(second->IsActive());
  EXPECT_FALSE(first->IsActive());
  EXPECT_EQ(opened, 1);
  world().DestroyImmediate(&second->gameObject());
  // The first panel is still alive, but the shortcut does not fall back to it.
  EXPECT_EQ(ShoppingPanel::Instance(), nullptr);
  EXPECT_EQ(UpgradePanel::Instance(), nullptr);
  ShoppingPanel::HidePanel();
  EXPECT_EQ(GameUIPanelsManager::ActivePanels(), 0);
}

TEST_F(GameUIPanelTest, ConnectorDrivesThePanelAndClearsWhoeverRegisteredLast) {
  PanelEvent event;
  ProbePanel* a = MakePanel("a");
  ProbePanel* b = MakePanel("b");
  auto* connA = a->gameObject().AddComponent<UIPanelEventConnector>();
  connA->panelEvent = &event;
  // Called by hand because panelEvent is set only after the component has joined an object that is
  // already active.
  connA->RegisterListeneters();
  event.Show();
  EXPECT_TRUE(a->IsActive());
  auto* connB = b->gameObject().AddComponent<UIPanelEventConnector>();
  connB->panelEvent = &event;
  connB->RegisterListeneters();
  event.Hide();
  EXPECT_TRUE(a->IsActive());  // b's connector replaced a's
  // Disabling connA empties both slots although connB filled them last: clearing does not look at
  // who registered.
  connA->SetEnabled(false);
  EXPECT_FALSE(event.showListener.IsSet());
  EXPECT_FALSE(event.hideListener.IsSet());
}

TEST_F(GameUIPanelTest, TappingToStartHidesStartAndOpensGameplay) {
  GameStartEvent start;
  engine::GameObject* mgr = MakeInactive("events");
  mgr->AddComponent<GameEventsManager>()->gameStartEvent = &start;
  mgr->SetActive(true);

  auto* startPanel = MakePanel<StartPanel>("start");
  auto* play = MakePanel<GamePlayPanel>("gameplay");
  startPanel->Show();
  Step();  // the gameplay panel registers before its first frame
  startPanel->TapToStart();
  EXPECT_FALSE(startPanel->IsActive());
  EXPECT_TRUE(play->IsActive());
  EXPECT_TRUE(play->content->activeSelf());
  // Closes gameplay again, so that finding it open at the end could only be the work of the second
  // tap.
  play->Hide();
  startPanel->Show();
  startPanel->TapToStart();  // run once per scene: the gameplay panel stays closed
  EXPECT_FALSE(play->IsActive());
}

}  // namespace
