/*
 * Takes a joystick view through press, drag and release, and checks that ring and knob show only
 * during the drag, with the ring at the press point and the knob held within maxRadius of it.
 */
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "game/vehicle/joystick_view.h"
#include "tests/support/world_fixture.h"

namespace {

class JoystickViewTest : public testkit::WorldTest {
 protected:
  JoystickViewTest() {
    input.SetScreenSize(1280, 720);
    engine::GameObject* m = MakeInactive("InputManager");
    auto* manager = m->AddComponent<InputManager>();
    manager->_dragMin = 0.02f;
    manager->_dragMax = 0.1f;
    m->SetActive(true);
    ring = Make("ring")->AddComponent<engine::RectTransform>();
    knob = Make("knob")->AddComponent<engine::RectTransform>();
    // The view is given no reference to the manager, which is already active by the time the view
    // is made.
    auto* view = Make("joystick")->AddComponent<JoystickView>();
    view->baseRing = ring;
    view->knob = knob;
    view->maxRadius = 60;
  }
  engine::InputSystem& input = engine::InputSystem::Install(world());
  engine::RectTransform* ring;
  engine::RectTransform* knob;
};

TEST_F(JoystickViewTest, ShownOnlyWhileDraggingWithTheKnobClampedToItsRing) {
  Step();
  EXPECT_FALSE(ring->gameObject().activeSelf());
  input.FeedPointer(true, 400, 300);
  // The press gets a frame of its own, so that (400, 300) becomes the centre before the finger
  // moves.
  Step();
  input.FeedPointerMove(400, 500);  // 200 px up: well past the 60 px ring
  Step();
  ASSERT_TRUE(ring->gameObject().activeSelf());
  EXPECT_TRUE(knob->gameObject().activeSelf());
  EXPECT_EQ(ring->anchoredPosition, (engine::Vector2{400, 300}));
  // The knob keeps the finger's direction but not its distance: 300 + 60 = 360 instead of 500.
  EXPECT_EQ(knob->anchoredPosition, (engine::Vector2{400, 360}));
  input.FeedPointer(false);
  Step();
  EXPECT_FALSE(knob->gameObject().activeSelf());
}

}  // namespace
