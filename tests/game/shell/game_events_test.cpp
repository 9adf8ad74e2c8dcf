/*
 * Exercises the two kinds of shell events. A GameEvent keeps a list of listeners and a raised
 * flag, and a run-once event stays silent after its first raise until that flag is reset.
 * GameStartEvent is reached through statics that work once a GameEventsManager has initialised the
 * asset, and the manager's end clears both flag and listeners. PanelEvent instead holds a single
 * show and a single hide callback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/shell/events_manager.h"
#include "game/shell/game_event_simple.h"
#include "game/shell/panel_event.h"
#include "tests/support/world_fixture.h"

namespace {

// An event that fires on every raise.
class RepeatEvent : public GameEvent<> {
  BH_OBJECT(RepeatEvent, GameEvent<>)

 protected:
  bool runOnce() const override { return false; }
};
BH_REFLECT(RepeatEvent) {
  return engine::TypeBuilder<RepeatEvent>("RepeatEvent").Build();
}

class GameEventsTest : public testkit::WorldTest {
 protected:
  // The manager is added to an inactive object so that gameStartEvent is assigned before
  // activation initialises the event.
  GameEventsManager* MakeManager(const std::string& name = "events") {
    engine::GameObject* go = MakeInactive(name);
    auto* manager = go->AddComponent<GameEventsManager>();
    manager->gameStartEvent = start.get();
    go->SetActive(true);
    return manager;
  }
  // Owned by the fixture, so the event outlives a destroyed manager and can be handed to the next
  // one, as an asset shared by scenes would be.
  std::unique_ptr<GameStartEvent> start = std::make_unique<GameStartEvent>();
};

TEST_F(GameEventsTest, StartEventFiresOncePerSceneAndDropsOldListeners) {
  GameEventsManager* manager = MakeManager();
  int calls = 0;
  GameStartEvent::Register([&calls] { ++calls; });
  GameStartEvent::Invoke();
  GameStartEvent::Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(GameStartEvent::IsActive());

  // The scene ends: the event is cleared, so the next scene's tap fires it again, and the
  // old scene's listener is gone.
  world().DestroyImmediate(&manager->gameObject());
  EXPECT_FALSE(start->IsRaised());
  EXPECT_FALSE(start->hasListener());
  MakeManager("events 2");
  int newCalls = 0;
  GameStartEvent::Register([&newCalls] { ++newCalls; });
  GameStartEvent::Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(newCalls, 1);
}

TEST_F(GameEventsTest, SameCallbackTwiceRunsTwiceAndRemovalTakesOneAway) {
  RepeatEvent event;
  int calls = 0;
  engine::Delegate<> cb([&calls] { ++calls; });
  event.RegisterListener(cb);
  event.RegisterListener(cb);
  event.Raise();
  EXPECT_EQ(calls, 2);
  event.UnRegisterListener(cb);
  event.Raise();
  // Two calls from the first raise plus one from the registration that is left.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(event.IsRaised());
  // Resetting clears the raised flag but keeps the listeners, unlike the clearing done when the
  // manager ends.
  event.ResetActivation();
  EXPECT_FALSE(event.IsRaised());
  EXPECT_TRUE(event.hasListener());
}

TEST_F(GameEventsTest, RunOnceEventFiresAgainAfterResetActivation) {
  MakeManager();
  int calls = 0;
  GameStartEvent::Register([&calls] { ++calls; });
  GameStartEvent::Invoke();
  start->ResetActivation();
  GameStartEvent::Invoke();
  EXPECT_EQ(calls, 2);
}

TEST_F(GameEventsTest, StaticsWithoutManagerLogAndDoNothing) {
  // The pointer is static and may still be set from earlier use, so the test empties it to get the
  // state before any manager.
  GameStartEvent::EventObject = nullptr;
  GameStartEvent::Invoke();
  EXPECT_FALSE(GameStartEvent::IsActive());
  EXPECT_TRUE(log().Contains(
      "events: GameStartEvent.Invoke used before a GameEventsManager initialised the event"));
}

TEST_F(GameEventsTest, FindEventByTypeMatchesTheExactClassOnly) {
  MakeManager();
  EXPECT_EQ(GameEventsManager::FindEventByType(GameStartEvent::StaticType()), start.get());
  EXPECT_EQ(GameEventsManager::FindEventByType(GameEvent<>::StaticType()), nullptr);
  EXPECT_EQ(GameStartEvent::EventObject.Get(), start.get());
}

TEST_F(GameEventsTest, PanelEventKeepsOnlyTheLatestListener) {
  PanelEvent event;
  std::vector<std::string> calls;
  event.RegisterShowListener([&calls] { calls.push_back("first"); });
  event.RegisterShowListener([&calls] { calls.push_back("second"); });
  event.RegisterHideListener([&calls] { calls.push_back("hide"); });
  event.Show();
  event.Hide();
  event.UnregisterShowListener();
  event.Show();
  event.Hide();
  event.Clear();
  event.Hide();
  // The second show callback replaced the first. After UnregisterShowListener the next Show is
  // silent while Hide still calls its own listener, and after Clear the last Hide is silent too.
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "hide", "hide"}));
}

}  // namespace
