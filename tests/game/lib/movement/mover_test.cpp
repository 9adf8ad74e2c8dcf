#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/lib/movement/character_mover.h"
#include "game/lib/movement/mover.h"
#include "tests/support/world_fixture.h"

/// Mover with its protected agent and capsule primitives opened for the tests.
class OpenMover : public Korvale::Movement::Mover {
  BH_OBJECT(OpenMover, Korvale::Movement::Mover)

 public:
  using Mover::Move;
};

BH_REFLECT(OpenMover) {
  return engine::TypeBuilder<OpenMover>("OpenMover").Build();
}

namespace {

using engine::Vector3;
using Korvale::Movement::CharacterMover;
namespace math = engine::math;

constexpr float kDt = 0.02f;

class MoverTest : public testkit::WorldTest {
 protected:
  /// A 40-unit-square ground slab whose top surface passes through the origin, tilted about x.
  void Ground(float tiltDegrees = 0) {
    engine::GameObject* go = Make("Ground");
    go->transform().SetEulerAngles({tiltDegrees, 0, 0});
    go->transform().SetPosition(go->transform().TransformDirection({0, -0.5f, 0}));
    go->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  }
  /// A wall box, x −6..6 at z 0, 2 high.
  void Wall() {
    engine::GameObject* go = Make("Wall");
    go->transform().SetPosition({0, 1, 0});
    go->AddComponent<engine::BoxCollider>()->SetSize({12, 2, 1});
  }
  /// A mover of type T at `at` with its feet point `feet` units below and ground on layer 0.
  template <class T>
  T* Walker(const Vector3& at, float feet = 1.0f, bool body = false) {
    engine::GameObject* go = MakeInactive("Walker");
    go->transform().SetPosition(at);
    engine::GameObject* f = Make("Feet", go);
    f->transform().SetLocalPosition({0, -feet, 0});
    if (body) {
      // Its own collider is on layer 2, out of sight of the slope ray.
      auto* c = go->AddComponent<engine::CapsuleCollider>();
      c->SetLayer(2);
      c->SetHeight(2 * feet);
      c->SetRadius(0.4f);
      auto* rb = go->AddComponent<engine::Rigidbody>();
      rb->SetUseGravity(false);
    }
    T* m = go->AddComponent<T>();
    m->groundReferencePoint = &f->transform();
    m->groundLayer = engine::LayerMask::Layer(0);
    go->SetActive(true);
    return m;
  }
};

struct SlopeCase {
  const char* name;
  float tilt;
  bool onSlope;
};

class SlopeTest : public MoverTest, public ::testing::WithParamInterface<SlopeCase> {};

// Walking up a ramp tilted about x: a velocity along +z bends along the incline, keeps its
// speed, and only tilts above 3 degrees count as a slope.
TEST_P(SlopeTest, VelocityFollowsTheInclineAndKeepsItsSpeed) {
  Ground(-GetParam().tilt);  // rising toward +z
  OpenMover* mover = Walker<OpenMover>({0, 1, 0}, 1.0f, true);
  Step(kDt);
  auto* body = mover->GetComponent<engine::Rigidbody>();
  body->SetVelocity({0, 0, 0});
  mover->Move(*body, Vector3(0, 0, 5));
  const Vector3 v = body->velocity();
  const float a = GetParam().tilt * math::kDeg2Rad;
  EXPECT_NEAR(v.z, 5 * std::cos(a), 1e-3f);
  EXPECT_NEAR(v.y, 5 * std::sin(a), 1e-3f);
  EXPECT_NEAR(math::Magnitude(v), 5, 1e-3f);
  EXPECT_EQ(mover->IsOnSlope(), GetParam().onSlope);
}

INSTANTIATE_TEST_SUITE_P(Tilts, SlopeTest,
                         ::testing::Values(SlopeCase{"Flat", 0, false},
                                           SlopeCase{"TwoDegrees", 2, false},
                                           SlopeCase{"FourDegrees", 4, true},
                                           SlopeCase{"TwentyDegrees", 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, InTheAirTheBodyKeepsItsVerticalVelocityAndNoSlopeIsSeen) {
  Ground(-10);
  OpenMover* mover = Walker<OpenMover>({0, 1, 0}, 1.0f, true);
  Step(kDt);
  auto* body = mover->GetComponent<engine::Rigidbody>();
  mover->Move(*body, Vector3(0, 0, 5));
  EXPECT_TRUE(mover->IsOnSlope());
  // Lifted well above the ground with a falling velocity.
  body->transform().SetPosition({0, 6, 0});
  body->SetVelocity({0, -3, 0});
  Step(kDt);
  ASSERT_FALSE(mover->IsGrounded());
  const float falling = body->velocity().y;
  mover->Move(*body, Vector3(2, 7, 5));  // its own y is ignored
  EXPECT_TRUE(math::Equal(body->velocity(), {2, falling, 5}));
  EXPECT_FALSE(mover->IsOnSlope());
}

struct GroundCase {
  const char* name;
  float feet;     // reference point below the object
  float groundY;  // ground top relative to the object
  bool grounded;
};

class GroundTest : public MoverTest, public ::testing::WithParamInterface<GroundCase> {};

// The ray starts 0.3 above the object and reaches the reference point's distance plus 0.4.
TEST_P(GroundTest, GroundRayReachesTheFeetPlusAMargin) {
  Ground();
  OpenMover* mover = Walker<OpenMover>({0, -GetParam().groundY, 0}, GetParam().feet);
  Step(kDt);
  EXPECT_EQ(mover->IsGrounded(), GetParam().grounded);
}

INSTANTIATE_TEST_SUITE_P(Heights, GroundTest,
                         ::testing::Values(GroundCase{"StandingOnIt", 1, -1, true},
                                           GroundCase{"JustWithinReach", 1, -1.08f, true},
                                           GroundCase{"JustOutOfReach", 1, -1.12f, false},
                                           GroundCase{"LongLegs", 2, -2.05f, true},
                                           GroundCase{"SunkBelowTheRayStart", 0, 0.25f, true},
                                           GroundCase{"AboveTheRayStart", 0, 0.35f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  Vector3 destination;
  float maxDistanceDelta;
  Vector3 expected;
};

class StepTowardsTest : public MoverTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTowardsTest, PlacementAndBodyStepByMoveTowards) {
  Ground();
  OpenMover* mover = Walker<OpenMover>({1, 1, 1}, 1.0f, true);
  Step(kDt);
  const StepCase& c = GetParam();
  mover->Move(mover->transform(), c.destination, c.maxDistanceDelta);
  EXPECT_TRUE(math::Equal(mover->transform().position(), Vector3(1, 1, 1) + c.expected))
      << math::ToString(mover->transform().position());
  // The body form turns the same step into its horizontal velocity (from the body's centre,
  // which is where the object stands).
  mover->transform().SetPosition({1, 1, 1});
  Step(kDt);
  auto* body = mover->GetComponent<engine::Rigidbody>();
  mover->Move(*body, c.destination, c.maxDistanceDelta);
  const Vector3 v = body->velocity();
  EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
  EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTowardsTest,
    ::testing::Values(StepCase{"AlreadyThere", {1, 1, 1}, 0.5f, {0, 0, 0}},
                      StepCase{"CloserThanTheStep", {1.3f, 1, 1}, 0.5f, {0.3f, 0, 0}},
                      StepCase{"ExactlyOneStep", {1, 1, 1.5f}, 0.5f, {0, 0, 0.5f}},
                      StepCase{"FartherThanTheStep", {4, 1, 5}, 0.5f, {0.3f, 0, 0.4f}},
                      StepCase{"NegativeStepsAway", {4, 1, 5}, -0.5f, {-0.3f, 0, -0.4f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, RotateToTurnsByAtMostTheGivenRadians) {
  OpenMover* mover = Walker<OpenMover>({0, 0, 0});
  engine::Transform& t = mover->transform();
  t.SetRotation(math::LookRotation({1, 0, 0}));
  mover->RotateTo(t, {0, 0, 1}, 0.5f);
  EXPECT_NEAR(math::Angle(t.forward(), {1, 0, 0}), 0.5f * math::kRad2Deg, 1e-2f);
  EXPECT_NEAR(t.forward().y, 0, 1e-5f);
  mover->RotateTo(t, {0, 0, 1}, 10);
  EXPECT_TRUE(math::Equal(t.forward(), {0, 0, 1}));
  // Straight behind: it still turns (about the vertical axis), not flip.
  mover->RotateTo(t, {0, 0, -1}, 0.1f);
  EXPECT_NEAR(math::Angle(t.forward(), {0, 0, 1}), 0.1f * math::kRad2Deg, 1e-2f);
  EXPECT_NEAR(t.forward().y, 0, 1e-5f);
}

TEST_F(MoverTest, FrozenYTurnsOnlyAboutTheVerticalAxis) {
  OpenMover* mover = Walker<OpenMover>({0, 0, 0});
  engine::Transform& t = mover->transform();
  mover->RotateTo(t, {1, 3, 0}, 10);
  EXPECT_TRUE(math::Equal(t.forward(), {1, 0, 0})) << math::ToString(t.forward());
  mover->freezAxisY = false;
  mover->RotateTo(t, {1, 3, 0}, 10);
  EXPECT_TRUE(math::Equal(t.forward(), math::Normalize({1, 3, 0}))) << math::ToString(t.forward());
  // A zero direction leaves the rotation alone.
  const engine::Quaternion before = t.rotation();
  mover->RotateTo(t, {0, 0, 0}, 10);
  EXPECT_NEAR(math::Angle(t.rotation(), before), 0, 1e-3f);
}

TEST_F(MoverTest, ReachedTestsIncludeTheirLimits) {
  OpenMover* mover = Walker<OpenMover>({0, 0, 0});
  const engine::Transform& t = mover->transform();  // facing +z
  EXPECT_TRUE(mover->PosReached(t, {0, 0, 2}, 2));
  EXPECT_FALSE(mover->PosReached(t, {0, 0, 2.01f}, 2));
  const Vector3 tenDegrees(std::sin(10 * math::kDeg2Rad), 0, std::cos(10 * math::kDeg2Rad));
  EXPECT_TRUE(mover->DirReached(t, tenDegrees, 10.01f));
  EXPECT_FALSE(mover->DirReached(t, tenDegrees, 9.99f));
  EXPECT_TRUE(mover->DirReached(t, {0, 0, 0}, 0));  // a zero direction counts as reached
}

TEST_F(MoverTest, CapsuleMoveFallsByTheGravityDeltaOnlyOffTheGround) {
  Ground();
  OpenMover* mover = Walker<OpenMover>({0, 3, 0});
  auto* cc = mover->gameObject().AddComponent<engine::CharacterController>();
  Step(kDt);
  // Not grounded yet (never moved): the vertical motion is the gravity delta.
  mover->Move(*cc, Vector3(0.1f, 0.5f, 0), -0.2f);
  EXPECT_NEAR(mover->transform().position().y, 2.8f, 1e-3f);
  for (int i = 0; i < 30; ++i) {
    mover->Move(*cc, Vector3(0, 0, 0), -0.2f);
    Step(kDt);
  }
  ASSERT_TRUE(cc->isGrounded());
  const float y = mover->transform().position().y;
  // Grounded: the motion's own y is used (here up by 0.1) instead of the gravity delta.
  mover->Move(*cc, Vector3(0, 0.1f, 0), -5);
  EXPECT_NEAR(mover->transform().position().y, y + 0.1f, 1e-3f);
}

class MoverAgentTest : public MoverTest {
 protected:
  /// Ground, the wall, a surface; an agent on the mover's object at (0, 0, −6).
  engine::NavMeshAgent* PlaceAgent(OpenMover*& mover, bool capsule) {
    Ground();
    Wall();
    engine::GameObject* nav = MakeInactive("Nav");
    nav->AddComponent<engine::NavMeshSurface>()->layerMask = engine::LayerMask::Layer(0);
    nav->SetActive(true);
    mover = Walker<OpenMover>({0, 0.01f, -6}, 0.0f);
    if (capsule) mover->gameObject().AddComponent<engine::CharacterController>();
    auto* agent = mover->gameObject().AddComponent<engine::NavMeshAgent>();
    agent->speed = 100;  // would run far ahead if it drove the object
    Step(kDt);
    return agent;
  }
  /// Wall footprint x −6..6, z −0.5..0.5; the closest the walker came to it.
  static float Clearance(const Vector3& p) {
    const float dx = std::max(std::fabs(p.x) - 6, 0.0f);
    const float dz = std::max(std::fabs(p.z) - 0.5f, 0.0f);
    return std::hypot(dx, dz);
  }
};

TEST_F(MoverAgentTest, TheAgentWalksWhenAskedAndIsSwitchedBackToDriving) {
  OpenMover* mover = nullptr;
  engine::NavMeshAgent* agent = PlaceAgent(mover, false);
  agent->updatePosition = false;
  agent->updateRotation = false;
  agent->speed = 5;
  mover->Move(*agent, Vector3(0, 0, 6));
  EXPECT_TRUE(agent->updatePosition);
  EXPECT_TRUE(agent->updateRotation);
  for (int i = 0; i < 400 && agent->hasPath(); ++i)
    Step(kDt);
  EXPECT_LT(math::Distance(mover->transform().position(), {0, 0, 6}), 0.1f);
}

struct SteerCase {
  const char* name;
  bool capsule;
};

class SteerTest : public MoverAgentTest, public ::testing::WithParamInterface<SteerCase> {};

// The agent only plans; the mover walks the object (or its capsule) 0.1 per frame toward the
// agent's next corner, round the wall, and turns the object the way it goes.
TEST_P(SteerTest, AgentSteersTheMoverRoundTheWall) {
  OpenMover* mover = nullptr;
  engine::NavMeshAgent* agent = PlaceAgent(mover, GetParam().capsule);
  auto* cc = mover->GetComponent<engine::CharacterController>();
  engine::Transform& t = mover->transform();
  const Vector3 goal(0, 0, 6);
  float closest = 100;
  int frames = 0;
  for (; frames < 600 && !mover->PosReached(t, goal, 0.15f); ++frames) {
    if (cc) {
      mover->Move(*cc, *agent, t, t, goal, -0.2f, 0.1f, 0.3f);
    } else {
      mover->Move(*agent, t, t, goal, 0.1f, 0.3f);
    }
    Step(kDt);
    closest = std::min(closest, Clearance(t.position()));
  }
  EXPECT_FALSE(agent->updatePosition);
  EXPECT_FALSE(agent->updateRotation);
  EXPECT_LT(math::Distance(t.position(), goal), 0.15f) << math::ToString(t.position());
  EXPECT_GT(closest, 0.2f);
  // Round the wall (2 × √(6.5² + 6²) ≈ 17.7 units) at 0.1 per frame.
  EXPECT_GT(frames, 170);
  EXPECT_LT(frames, 200);
  // It faces its last leg, from a wall end in toward the goal, level.
  EXPECT_GT(std::fabs(t.forward().x), 0.3f);
  EXPECT_GT(t.forward().z, 0.3f);
  EXPECT_NEAR(t.forward().y, 0, 1e-4f);
  EXPECT_TRUE(
      math::Equal(agent->nextPosition() * Vector3(1, 0, 1), t.position() * Vector3(1, 0, 1)));
}

INSTANTIATE_TEST_SUITE_P(Drives, SteerTest,
                         ::testing::Values(SteerCase{"Placement", false},
                                           SteerCase{"Capsule", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class CharacterMoverTest : public MoverTest {};

TEST_F(CharacterMoverTest, PushesItsBodyWhileItMayAndOtherwiseStopsItSideways) {
  Ground();
  // In the air, where the velocity takes no slope correction (SlopeTest has the ground).
  CharacterMover* mover = Walker<CharacterMover>({0, 5, 0}, 1.0f, true);
  auto* body = mover->GetComponent<engine::Rigidbody>();
  ASSERT_EQ(mover->m_Rigidbody.Get(), body);
  mover->SetDirection({0.6f, 0, 0.8f});
  mover->SetLinearSpeed(5);
  body->SetVelocity({1, -2, 1});
  Step(kDt);  // CanMove is false by default: sideways motion stops, the fall goes on
  EXPECT_NEAR(body->velocity().x, 0, 1e-4f);
  EXPECT_NEAR(body->velocity().z, 0, 1e-4f);
  EXPECT_NEAR(body->velocity().y, -2, 1e-4f);
  body->SetVelocity({0, 0, 0});
  mover->SetCanMove(true);
  Step(kDt);
  EXPECT_TRUE(math::Equal(body->velocity(), {3, 0, 4})) << math::ToString(body->velocity());
  Steps(50);
  EXPECT_NEAR(body->transform().position().x, 0.6f * 5 * 51 * kDt, 0.1f);
}

TEST_F(CharacterMoverTest, WithoutABodyItSaysSoAndDoesNothing) {
  Ground();
  CharacterMover* mover = Walker<CharacterMover>({0, 1, 0});
  mover->SetCanMove(true);
  mover->SetDirection({1, 0, 0});
  mover->SetLinearSpeed(3);
  Steps(5);
  EXPECT_TRUE(math::Equal(mover->transform().position(), {0, 1, 0}));
  EXPECT_EQ(log().Texts(),
            std::vector<std::string>{"movement: CharacterMover on 'Walker' has no Rigidbody on "
                                     "its object; it does not move"});
}

}  // namespace
