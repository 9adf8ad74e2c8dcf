#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "tests/engine/navigation/nav_fixture.h"

namespace nav_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float kDt = 1.0f / 60;

/// Distance across from `p` to the footprint of a box spanning x0..x1, z0..z1.
float FlatDistanceToBox(const Vector3& p, float x0, float x1, float z0, float z1) {
  const float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
  const float dz = std::max({z0 - p.z, 0.0f, p.z - z1});
  return std::hypot(dx, dz);
}
// The mesh keeps the agent's radius (0.5) from walls, less the outline's simplification.
constexpr float kClearance = 0.3f;

TEST_F(NavTest, AgentWalksAroundAWallToAGoalBehindIt) {
  Ground();
  Box("Wall", {0, 1, 0}, {16, 2, 1});  // x −8..8, z −0.5..0.5
  Surface();
  engine::NavMeshAgent* agent = Agent({0, 0, -6});
  ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
  EXPECT_FALSE(agent->pathPartial());
  // The way round the end of the wall is longer than the 12 units straight through.
  EXPECT_GT(agent->remainingDistance(), 2 * std::hypot(8.5f, 6.0f) - 0.5f);
  EXPECT_GE(agent->cornerCount(), 2);

  float seconds = 0;
  while (agent->hasPath() && seconds < 20) {
    Step(kDt);
    seconds += kDt;
    const Vector3 p = agent->transform().position();
    ASSERT_GT(FlatDistanceToBox(p, -8, 8, -0.5f, 0.5f), kClearance)
        << "at " << math::ToString(p) << " after " << seconds << " s";
    ASSERT_NEAR(p.y, 0, 0.15f);
  }
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(math::Distance(agent->transform().position(), {0, 0, 6}), 0.1f);
  // Walked at its speed: the time is the path length over the speed.
  EXPECT_NEAR(seconds, 2 * std::hypot(8.5f, 6.0f) / agent->speed, 0.6f);
  // It faces the way it went last (from the wall's end back in to the goal).
  EXPECT_LT(agent->transform().forward().x, 0.1f);
}

struct LedgeCase {
  const char* name;
  bool ramp;
  bool reachesGround;
};

class LedgeTest : public NavTest, public ::testing::WithParamInterface<LedgeCase> {};

// A platform 2 units high; the goal lies on the ground beside it. Without a ramp the agent stops
// at the platform's edge instead of stepping off; with one it takes the ramp down.
TEST_P(LedgeTest, AgentNeverStepsOffTheLedge) {
  Ground(20);
  Box("Platform", {0, 1, 0}, {10, 2, 10});  // top at y 2, x and z −5..5
  if (GetParam().ramp) {
    // From the platform's +z edge (y 2) down to the ground at z 14: about 12.5 degrees. Its top
    // face runs through (0, 1, 9.5).
    const float angle = std::atan2(2.0f, 9.0f) * math::kRad2Deg;
    engine::GameObject* ramp = Box("Ramp", {0, 0, 0}, {3, 0.5f, 9.6f}, {angle, 0, 0});
    engine::Transform& t = ramp->transform();
    ASSERT_LT(t.forward().y, 0) << "descends toward +z";
    t.SetPosition(Vector3(0, 1, 9.5f) - t.up() * 0.25f);
  }
  Surface();
  engine::NavMeshAgent* agent = Agent({0, 2, -3});
  agent->SetDestination({9, 0, -3});
  float lowest = 10;
  float lastY = 2;
  float biggestDrop = 0;
  for (float t = 0; t < 20 && agent->hasPath(); t += kDt) {
    Step(kDt);
    const float y = agent->transform().position().y;
    lowest = std::min(lowest, y);
    biggestDrop = std::max(biggestDrop, lastY - y);
    lastY = y;
  }
  const Vector3 end = agent->transform().position();
  if (GetParam().reachesGround) {
    EXPECT_FALSE(agent->pathPartial());
    EXPECT_LT(math::Distance(end, {9, 0, -3}), 0.15f);
    // Down the ramp: no drop in one frame is bigger than a step the agent may climb (it may
    // step off the ramp's side near its foot).
    EXPECT_LT(biggestDrop, 0.4f + 0.01f);
  } else {
    EXPECT_TRUE(agent->pathPartial());
    EXPECT_NEAR(lowest, 2, 0.15f);
    // At the edge nearest the goal, a radius in from it.
    EXPECT_NEAR(end.x, 5 - 0.5f, 0.3f);
    EXPECT_NEAR(end.z, -3, 0.3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Ledges, LedgeTest,
                         ::testing::Values(LedgeCase{"NoRamp", false, false},
                                           LedgeCase{"Ramp", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTest, AgentRePlansWhenItsTargetMoves) {
  Ground();
  Box("Wall", {4, 1, 0}, {1, 2, 16});  // x 3.5..4.5, z −8..8
  Surface();
  engine::GameObject* goal = Make("Goal");
  goal->transform().SetPosition({-6, 0, 6});
  engine::NavMeshAgent* agent = Agent({-6, 0, -6});
  agent->target = &goal->transform();
  Steps(30, kDt);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_TRUE(math::Equal(agent->destination(), {-6, 0, 6}));
  // A small move stays within repathDistance: same plan.
  goal->transform().SetPosition({-6, 0, 6.1f});
  Step(kDt);
  EXPECT_TRUE(math::Equal(agent->destination(), {-6, 0, 6}));
  // Now it goes behind the wall: the agent turns round and walks the long way there.
  goal->transform().SetPosition({8, 0, 0});
  Step(kDt);
  EXPECT_TRUE(math::Equal(agent->destination(), {8, 0, 0}));
  for (float t = 0; t < 15 && agent->hasPath(); t += kDt) {
    Step(kDt);
    const Vector3 p = agent->transform().position();
    ASSERT_GT(FlatDistanceToBox(p, 3.5f, 4.5f, -8, 8), kClearance) << math::ToString(p);
  }
  EXPECT_LT(math::Distance(agent->transform().position(), {8, 0, 0}), 0.1f);
  // It stays with the target once there.
  Steps(10, kDt);
  EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavTest, StoppingDistanceEndsThePathShortOfTheGoal) {
  Ground();
  Surface();
  engine::NavMeshAgent* agent = Agent({0, 0, 0});
  agent->stoppingDistance = 1.5f;
  agent->SetDestination({0, 0, 8});
  WalkOut(agent, 10);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_NEAR(agent->transform().position().z, 8 - 1.5f, 0.05f);
}

TEST_F(NavTest, DrivenByItsOwnerTheAgentOnlySteers) {
  Ground();
  Box("Wall", {0, 1, 0}, {16, 2, 1});
  Surface();
  engine::NavMeshAgent* agent = Agent({0, 0, -6});
  agent->updatePosition = false;
  agent->SetDestination({0, 0, 6});
  const Vector3 first = agent->steeringTarget();
  Steps(20, kDt);
  // The agent does not move its object, and the corner stays while nobody walks.
  EXPECT_TRUE(math::Equal(agent->transform().position(), {0, 0, -6}));
  EXPECT_TRUE(math::Equal(agent->steeringTarget(), first));
  EXPECT_GT(std::fabs(first.x), 8);  // the wall's end
  // The owner walks to the corner; the agent passes it and steers to the next one.
  for (int i = 0; i < 2000 && math::Equal(agent->steeringTarget(), first); ++i) {
    engine::Transform& t = agent->transform();
    t.SetPosition(math::MoveTowards(t.position(), agent->steeringTarget(), 0.1f));
    agent->SetNextPosition(t.position());
  }
  EXPECT_FALSE(math::Equal(agent->steeringTarget(), first));
  EXPECT_LT(math::Distance(agent->nextPosition(), first), 0.1f);
  EXPECT_GT(agent->steeringTarget().z, first.z);
}

TEST_F(NavTest, AnAgentOffTheMeshSaysSoOnceAndStaysPut) {
  Ground();
  Surface();
  engine::NavMeshAgent* agent = Agent({100, 0, 100});
  EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
  Steps(30, kDt);
  EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
  const std::string line =
      "navigation: NavMeshAgent on 'Walker': not on a navigation mesh at (100, 0, 100); it stays "
      "put";
  EXPECT_EQ(log().Count(line), 1) << ::testing::PrintToString(log().Texts());
  EXPECT_TRUE(math::Equal(agent->transform().position(), {100, 0, 100}));
  EXPECT_FALSE(agent->isOnNavMesh());
  // Warped back onto the ground it walks again.
  ASSERT_TRUE(agent->Warp({2, 0, 2}));
  EXPECT_TRUE(agent->SetDestination({2, 0, 6}));
  WalkOut(agent, 5);
  EXPECT_LT(math::Distance(agent->transform().position(), {2, 0, 6}), 0.1f);
}

TEST_F(NavTest, AnIdleAgentWithoutAMeshStaysSilent) {
  Agent({0, 0, 0});
  Steps(10, kDt);
  EXPECT_TRUE(log().Texts().empty()) << ::testing::PrintToString(log().Texts());
}

TEST_F(NavTest, ARebuiltSurfaceRoutesAroundNewGround) {
  Ground();
  engine::NavMeshSurface* surface = Surface();
  engine::NavMeshAgent* agent = Agent({0, 0, -6});
  agent->SetDestination({0, 0, 6});
  EXPECT_NEAR(agent->remainingDistance(), 12, 0.1f);
  Box("Wall", {0, 1, 0}, {16, 2, 1});
  ASSERT_TRUE(surface->BuildNavMesh());
  EXPECT_FALSE(agent->isOnNavMesh());  // its place was on the old mesh
  agent->SetDestination({0, 0, 6});
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_GT(agent->remainingDistance(), 20);
}

}  // namespace
}  // namespace nav_test
