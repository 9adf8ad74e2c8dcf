/*
 * Drives a scripted pointer drag through the built course and checks the recorded path at its top,
 * after the ledge and at its end, once without and once with a rigidbody.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/input/input_script.h"
#include "game/devtools/drive_fixture.h"
#include "tests/support/world_fixture.h"

namespace {

class DriveFixtureTest : public testkit::WorldTest {};

// EXPECT is used because gtest's ASSERT macros need a void function. A parse failure is therefore
// recorded, and the script is still returned.
engine::InputScript Script(const char* text) {
  engine::InputScript script;
  std::string error;
  EXPECT_TRUE(engine::InputScript::Parse(text, script, error)) << error;
  return script;
}

// Straight ahead at full power: up the slope, over the terrace, off the ledge,
// coasting out.
TEST_F(DriveFixtureTest, StraightRunClimbsTheSlopeAndDropsOffTheLedge) {
  for (bool rigidbody : {false, true}) {
    // Destroys the previous world before the next is constructed; plain assignment would build the
    // new one first.
    world_.reset();
    world_ = std::make_unique<engine::World>();
    DriveFixtureOptions options;
    options.withRigidbody = rigidbody;
    DriveFixture fixture = BuildDriveFixture(world(), options);
    const engine::InputScript script =
        Script("down 640 300\nframes 400 move 640 400\nup\nframes 100");
    const auto path = DriveWithScript(world(), script, script.frameCount(), 0.02f);
    ASSERT_EQ(path.size(), static_cast<size_t>(script.frameCount()));
    const float topY =
        std::max_element(path.begin(), path.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
    EXPECT_NEAR(topY, 2.5f, 1e-3f) << "ride height on the terrace";
    EXPECT_GT(path[400].z, 50) << "past the ledge";
    EXPECT_NEAR(path.back().y, 1, 1e-3f) << "back on the ground";
    // At 0.02 s a frame, a difference under 1e-4 means a forward speed below 0.005 units per
    // second.
    EXPECT_NEAR(path.back().z, path[path.size() - 2].z, 1e-4f) << "coasted to a stop";
    EXPECT_NEAR(path.back().x, 0, 1e-3f);
  }
}

}  // namespace
