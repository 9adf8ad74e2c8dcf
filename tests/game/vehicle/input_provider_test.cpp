/*
 * Checks that an InputProvider hands its subscriptions on to an InputManager, which it finds or
 * creates when the first one is added. A manager already in the scene is preferred; otherwise the
 * template is copied into the kept scene, where it outlives scene unloads. The provider itself is
 * a plain object outside the world, so the tests follow managers by searching the world and
 * listeners by counting calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/input/input_system.h"
#include "game/vehicle/input_manager.h"
#include "game/vehicle/input_provider.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;

// A scene component that listens the way the game's consumers do: bound member functions.
class TouchListener : public engine::Component {
  BH_OBJECT(TouchListener, engine::Component)
  int touches = 0;
  // Bound as a member function, which ties the subscription to this component's lifetime; a bare
  // lambda has no such owner.
  void OnTouch(bool) { ++touches; }
};
BH_REFLECT(TouchListener) {
  return engine::TypeBuilder<TouchListener>("TouchListener").Build();
}

class InputProviderTest : public testkit::WorldTest {
 protected:
  InputProviderTest() {
    // Templates are kept like assets, so scene unloads leave them alone.
    engine::GameObject* tmpl = world().CreateTemplate("InputManagerTemplate");
    world().DontDestroyOnLoad(*tmpl);
    auto* m = tmpl->AddComponent<InputManager>();
    // A distinctive value, by which the first test recognises the created manager as a copy of
    // this template.
    m->_dragMax = 0.25f;
    m->_distanceSensitive = true;
    provider->SetName("InputProvider");
    provider->_template = m;
  }
  // The template itself is not among the results, as the first test shows by expecting 0 before
  // anything subscribes.
  size_t ManagerCount() { return world().FindObjectsOfType<InputManager>().size(); }
  // One press frame and one release frame, so each touch listener is called twice.
  void Tap() {
    input.FeedPointer(true, 10, 10);
    Step();
    input.FeedPointer(false);
    Step();
  }

  engine::InputSystem& input = engine::InputSystem::Install(world());
  std::unique_ptr<InputProvider> provider = std::make_unique<InputProvider>();
};

TEST_F(InputProviderTest, FirstSubscriptionCreatesOneKeptManagerAndLaterOnesReuseIt) {
  // Setting up the provider creates nothing; the first subscription does.
  EXPECT_EQ(ManagerCount(), 0u);
  int touches = 0, drags = 0;
  provider->OnTouch.Add([&](bool) { ++touches; });
  ASSERT_EQ(ManagerCount(), 1u);
  InputManager* made = world().FindObjectOfType<InputManager>();
  EXPECT_EQ(made->_dragMax, 0.25f) << "a copy of the template";
  EXPECT_TRUE(made->_distanceSensitive);
  EXPECT_EQ(made->gameObject().scene(), engine::kKeptScene);

  provider->OnDrag.Add([&](const Vector3&, float) { ++drags; });
  EXPECT_EQ(ManagerCount(), 1u);

  world().UnloadScene(world().activeScene());
  EXPECT_EQ(ManagerCount(), 1u) << "the manager survives scene changes";
  provider->OnTouch.Add([&](bool) { ++touches; });
  EXPECT_EQ(ManagerCount(), 1u);

  Tap();
  EXPECT_EQ(touches, 4) << "two listeners, press and release each";
  EXPECT_EQ(drags, 1) << "the press frame raises a drag (no dead zone)";
}

TEST_F(InputProviderTest, ASceneManagerIsFoundAndSearchedAgainAfterItsSceneEnds) {
  engine::GameObject* go = Make("SceneInput");
  auto* own = go->AddComponent<InputManager>();
  int touches = 0;
  provider->OnTouch.Add([&](bool) { ++touches; });
  EXPECT_EQ(ManagerCount(), 1u);
  // The count is read on the scene's own manager to show that the subscription landed there.
  EXPECT_EQ(own->OnTouchEvent.Count(), 1);

  world().UnloadScene(world().activeScene());
  EXPECT_EQ(ManagerCount(), 0u);
  provider->OnTouch.Add([&](bool) { ++touches; });
  ASSERT_EQ(ManagerCount(), 1u) << "made from the template";
  EXPECT_EQ(world().FindObjectOfType<InputManager>()->gameObject().scene(), engine::kKeptScene);
  Tap();
  // Both handlers raise the same counter. The first was lost with the scene's manager, so a tap
  // gives 2; 4 would mean that it had been carried over.
  EXPECT_EQ(touches, 2);
}

TEST_F(InputProviderTest, RemoveForwardsToTheManager) {
  int touches = 0;
  engine::Delegate<bool> handler([&](bool) { ++touches; });
  provider->OnTouch += handler;
  // Adding the same delegate again makes a second registration, and -= below takes away just one
  // of the two.
  provider->OnTouch += handler;
  provider->OnTouch -= handler;
  Tap();
  EXPECT_EQ(touches, 2) << "one registration left: press and release";
}

TEST_F(InputProviderTest, DestroyedSubscribersAreDroppedWithoutUnsubscribing) {
  auto* listener = Make("Vehicle")->AddComponent<TouchListener>();
  provider->OnTouch.Add(listener, &TouchListener::OnTouch);
  // Fetched before the scene is unloaded; the pointer stays valid because this manager lives in
  // the kept scene.
  InputManager* manager = world().FindObjectOfType<InputManager>();
  Tap();
  EXPECT_EQ(listener->touches, 2);

  world().UnloadScene(world().activeScene());  // the listener goes, the kept manager stays
  Tap();
  // Checked after a tap, so the manager has raised its event once more since the listener was
  // destroyed.
  EXPECT_EQ(manager->OnTouchEvent.Count(), 0);
  EXPECT_FALSE(manager->OnTouchEvent.HasListeners());
}

TEST_F(InputProviderTest, NoTemplateAndNoManagerIsReportedOnce) {
  provider->_template = nullptr;
  provider->OnTouch.Add([](bool) {});
  // A second subscription on the other event meets the same problem but must not add a second
  // line.
  provider->OnDrag.Add([](const Vector3&, float) {});
  EXPECT_EQ(ManagerCount(), 0u);
  EXPECT_EQ(log().Count("input: InputProvider 'InputProvider': _template is not set and no "
                        "InputManager is loaded; subscriptions are dropped"),
            1);
}

}  // namespace
