// The finger: a drive presses at the drag origin, then drags towards the goal as the screen
// maps it (up is away from the camera, +z); arriving lets go; a tap presses one frame and lets
// go the next; parking again where it parked last drives out of the station first.
#include "app/autopilot/driver.h"

#include <gtest/gtest.h>

#include "app/autopilot/scene_view.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace {

using autopilot::Action;
using engine::Vector3;

class AutopilotDriverTest : public ::testing::Test {
 protected:
  AutopilotDriverTest() { input.SetScreenSize(720, 1280); }

  /// One frame: the driver feeds, the input system latches it.
  bool Frame() {
    const bool again = driver.Act(0.15f);
    world.Step(1.0f / 60.0f);
    return again;
  }
  const engine::InputState& Latched() const { return input.state(); }

  engine::World world;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  autopilot::SceneView view{world};  // no vehicle: it stands at the origin
  const Vector3 origin{360, 450, 0};
  autopilot::Driver driver{world, input, view, [this] { return origin; }};
};

TEST_F(AutopilotDriverTest, ADriveDragsTowardsTheGoalFromTheDragOrigin) {
  struct Case {
    Vector3 goal;
    float dx, dy;  // the drag's direction on the screen
  } const cases[] = {
      {{0, 0, 20}, 0, 1},    // ahead: up
      {{20, 0, 0}, 1, 0},    // right
      {{0, 0, -20}, 0, -1},  // behind: down
  };
  for (const Case& c : cases) {
    driver.Stop("");
    Frame();
    driver.Drive(c.goal, 1.0f, "somewhere");
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Latched().pointerHeld);
    EXPECT_EQ(Latched().pointerPosition, origin);
    Frame();
    const Vector3 drag = Latched().pointerPosition - origin;
    const float full = 0.15f * 720;  // far away: full power
    EXPECT_NEAR(drag.x, c.dx * full, 1e-3f) << c.goal.x << "," << c.goal.z;
    EXPECT_NEAR(drag.y, c.dy * full, 1e-3f) << c.goal.x << "," << c.goal.z;
  }
}

TEST_F(AutopilotDriverTest, ArrivingLetsGoAndAsksForAPlan) {
  driver.Drive({0, 0, 10}, 1.0f, "on");
  Frame();
  Frame();
  ASSERT_TRUE(Latched().pointerHeld);
  driver.Drive({0.5f, 0, 0}, 1.0f, "here");  // within reach already
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Latched().pointerHeld);
}

TEST_F(AutopilotDriverTest, ATapPressesOneFrameAndReleasesTheNext) {
  driver.Tap({100, 200, 0}, "a button");
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Latched().pointerDown);
  EXPECT_EQ(Latched().pointerPosition, (Vector3{100, 200, 0}));
  EXPECT_TRUE(Frame());  // released: plan the next step at once
  EXPECT_TRUE(Latched().pointerUp);
  EXPECT_EQ(driver.goal().action, Action::None);
  EXPECT_NEAR(driver.lastTap(), world.time().time - 1.0 / 60.0, 1e-6);
}

TEST_F(AutopilotDriverTest, ParkingAgainWhereItParkedLastLeavesTheStationFirst) {
  driver.Park({0, 0, 0.5f}, 1.0f, "feed log to Mill");
  Frame();
  ASSERT_TRUE(driver.arrived());
  EXPECT_FALSE(Latched().pointerHeld);  // stations move items only with the finger off
  driver.EndPark();
  EXPECT_EQ(driver.lastParked(), "feed log to Mill");
  driver.Park({0, 0, 2}, 1.0f, "feed log to Mill");
  EXPECT_EQ(driver.goal().action, Action::Leave);
  EXPECT_EQ(driver.goal().label, "leave feed log to Mill");
  // Out the way it stands from the station, far enough to come in again.
  EXPECT_NEAR(driver.goal().point.z, -4.0f, 1e-4f);
  // Another station is parked at directly.
  driver.Park({0, 0, 2}, 1.0f, "sell at the market");
  EXPECT_EQ(driver.goal().action, Action::Park);
}

}  // namespace
