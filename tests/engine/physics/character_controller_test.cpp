/*
 * Moves a capsule controller over ground, into walls, up steps and ramps, and under a falling
 * ball, then checks where it ends up and whether it is grounded. Walk pairs every Move with one
 * world step. The walking tests add a small downward part to each motion, which presses the
 * capsule onto the ground and lets it follow the surface; the ground must absorb that part without
 * costing any travel across.
 */
#include <gtest/gtest.h>

#include "engine/physics/character_controller.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

class CharacterControllerTest : public PhysicsTest {
 protected:
  /// A controller standing on the ground at (x, 0, z): radius 0.5, height 2, centre 1 up.
  engine::CharacterController* Walker(const Vector3& feet) {
    engine::GameObject* go = MakeInactive("walker");
    // The 0.01 lift keeps the capsule from starting in contact with the ground. It stays until a
    // downward Move closes it.
    go->transform().SetPosition(feet + Vector3(0, 0.01f, 0));
    auto* cc = go->AddComponent<engine::CharacterController>();
    go->SetActive(true);
    return cc;
  }
  /// Moves `n` times by `motion`, each in its own frame.
  void Walk(engine::CharacterController* cc, const Vector3& motion, int n) {
    for (int i = 0; i < n; ++i) {
      cc->Move(motion);
      Step();
    }
  }
  // A box without a Rigidbody, so it stays where it is put. The position is its centre and the
  // angles are in degrees.
  engine::GameObject* Block(const std::string& name, const Vector3& position, const Vector3& size,
                            const Vector3& euler = {0, 0, 0}) {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(euler);
    AddBox(go, size, false);
    return go;
  }
};

TEST_F(CharacterControllerTest, WalksOnTheGroundAndStaysGrounded) {
  Ground();
  engine::CharacterController* cc = Walker({0, 0, 0});
  Walk(cc, {0.05f, -0.1f, 0.02f}, 50);
  const Vector3 p = cc->transform().position();
  // 50 moves of 0.05 make 2.5, and 50 of 0.02 make 1.0 along z.
  EXPECT_NEAR(p.x, 2.5f, 1e-3f);
  EXPECT_NEAR(p.z, 1.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0, cc->skinWidth);
  EXPECT_TRUE(cc->isGrounded());
  // Velocity is the distance moved over the frame time: 0.05 in a step of 0.02 s is 2.5 units per
  // second.
  EXPECT_NEAR(cc->velocity().x, 0.05f / 0.02f, 1e-2f);
}

TEST_F(CharacterControllerTest, FallsUntilItLandsAndOnlyThenIsGrounded) {
  Ground();
  engine::CharacterController* cc = Walker({0, 2, 0});
  cc->Move({0, -0.1f, 0});
  EXPECT_FALSE(cc->isGrounded());
  // After the first move the feet are at about 1.91; 30 moves of 0.1 cover 3 units, so the last
  // ones press against the ground.
  Walk(cc, {0, -0.1f, 0}, 30);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->transform().position().y, 0, cc->skinWidth);
}

TEST_F(CharacterControllerTest, IsBlockedByAWallAndSlidesAlongIt) {
  Ground();
  Block("wall", {3, 1, 0}, {1, 2, 10});  // its face at x = 2.5
  engine::CharacterController* cc = Walker({0, 0, 0});
  // 40 moves ask for 4 units but only 2 are free before the capsule's side meets the wall, so
  // about half of them push against it.
  Walk(cc, {0.1f, -0.05f, 0}, 40);
  EXPECT_NEAR(cc->transform().position().x, 2.5f - 0.5f, 2 * cc->skinWidth);
  // Pressed diagonally into it, it keeps the motion along the wall.
  Walk(cc, {0.1f, -0.05f, 0.1f}, 20);
  EXPECT_NEAR(cc->transform().position().x, 2.0f, 2 * cc->skinWidth);
  // 20 moves of 0.1 along z arrive in full, although the x part of each one is blocked.
  EXPECT_NEAR(cc->transform().position().z, 2.0f, 0.05f);
}

struct StepCase {
  const char* name;
  float height;
  bool climbs;
};

class StepTest : public CharacterControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, ClimbsStepsUpToStepOffset) {
  const StepCase& c = GetParam();
  Ground();
  Block("step", {3, c.height / 2, 0}, {2, c.height, 4});  // from x = 2 to 4
  engine::CharacterController* cc = Walker({0, 0, 0});
  Walk(cc, {0.1f, -0.05f, 0}, 30);
  const Vector3 p = cc->transform().position();
  if (c.climbs) {
    // 30 moves of 0.1 end at exactly 3, so climbing the step costs no forward travel.
    EXPECT_NEAR(p.x, 3, 1e-3f);
    EXPECT_NEAR(p.y, c.height, cc->skinWidth);
  } else {
    // The step's face is at x = 2 and the radius is 0.5, which stops the centre at 1.5.
    EXPECT_NEAR(p.x, 1.5f, 2 * cc->skinWidth);
    EXPECT_NEAR(p.y, 0, cc->skinWidth);
  }
  EXPECT_TRUE(cc->isGrounded());
}

// The two heights lie on either side of the controller's default step offset.
INSTANTIATE_TEST_SUITE_P(Cases, StepTest,
                         ::testing::Values(StepCase{"Low", 0.2f, true},
                                           StepCase{"High", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlopeCase {
  const char* name;
  float degrees;
  bool climbs;
};

class SlopeTest : public CharacterControllerTest,
                  public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, WalksUpSlopesUpToTheLimit) {
  const SlopeCase& c = GetParam();
  Ground();
  // A ramp rising towards +x, its foot at x = 1.
  const float a = c.degrees * math::kDeg2Rad;
  const float length = 8;
  // Half the length along the slope from the foot gives the middle of the top face; half the
  // thickness (0.5) along the inward normal (sin a, -cos a) then gives the box's centre. At 30
  // degrees that is x = 1 + 3.46 + 0.25 = 4.71 and y = 2 - 0.43 = 1.57.
  const Vector3 centre(1 + std::cos(a) * length / 2 + std::sin(a) * 0.5f,
                       std::sin(a) * length / 2 - std::cos(a) * 0.5f, 0);
  Block("ramp", centre, {length, 1, 6}, {0, 0, c.degrees});
  engine::CharacterController* cc = Walker({0, 0, 0});
  Walk(cc, {0.05f, -0.1f, 0}, 60);  // 3 units towards the ramp
  const float height = cc->transform().position().y;
  if (c.climbs) {
    // A full 3 units across would end 2 past the foot, where the 30 degree face is about 1.15
    // high; 0.5 leaves room for travel lost on the slope.
    EXPECT_GT(height, 0.5f);
  } else {
    EXPECT_LT(height, 0.35f);  // at most one step offset up its foot
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopeTest,
                         ::testing::Values(SlopeCase{"Gentle", 30, true},
                                           SlopeCase{"Steep", 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterControllerTest, BodiesBumpIntoItButRaysAndTriggersDoNot) {
  Ground();
  engine::CharacterController* cc = Walker({0, 0, 0});
  engine::Rigidbody* ball = BodySphere("ball", {0, 4, 0});
  // The zone lies wholly inside the capsule, and the ball comes to rest well above it, so an entry
  // in the journal could only come from the controller.
  Zone("zone", {0, 1, 0}, {0.4f, 0.4f, 0.4f});
  Steps(100);
  EXPECT_NEAR(ball->transform().position().y, 2.01f + 0.25f, 0.05f);  // on the capsule's top
  engine::RaycastHit hit;
  // The ray starts inside the capsule and must reach the ground at y = 0.
  ASSERT_TRUE(engine::Physics::Raycast({0.1f, 1.5f, 0}, {0, -1, 0}, hit, 5));
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  EXPECT_EQ(journal, std::vector<std::string>{});
  (void)cc;
}

TEST_F(CharacterControllerTest, MoveWhileOffIsAConfigurationError) {
  engine::CharacterController* cc = Walker({0, 0, 0});
  cc->SetEnabled(false);
  // A refused Move returns 0 as its collision result and leaves the position untouched, hence the
  // exact comparison below.
  EXPECT_EQ(cc->Move({1, 0, 0}), 0);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "physics: CharacterController on walker: Move needs an enabled "
                             "controller on an active object"));
  EXPECT_EQ(cc->transform().position().x, 0);
}

}  // namespace
}  // namespace physics_test
