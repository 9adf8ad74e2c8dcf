/*
 * Builds a navigation mesh over small scenes and checks which colliders count as ground, how far
 * the mesh stays from an edge, and what is logged when no mesh can be made. Each test places its
 * colliders first and calls Surface() last, because the mesh, the gathered triangles and the log
 * are read right after that call. The failing scenes are table cases that differ only in how the
 * ground is built and in the reason expected at the end of the log line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"
#include "tests/engine/navigation/nav_fixture.h"

namespace nav_test {
namespace {

using engine::Vector3;

TEST_F(NavTest, SurfaceBuildsFromGroundOnItsLayersAtLoad) {
  Ground();
  Box("Prop", {6, 0.5f, 6}, {2, 1, 2}, {0, 0, 0}, 3);  // not on the surface's layers
  engine::NavMeshSurface* surface = Surface();
  ASSERT_NE(surface->navMesh(), nullptr);
  EXPECT_GT(surface->navMesh()->polygonCount(), 0);
  // The prop on layer 3 leaves no hole: the centre of its footprint is on the mesh.
  engine::NavPoint p;
  // The search reaches 0.1 across while the prop's footprint is 2 by 2, so mesh at the rim of a
  // hole would be too far away to be found.
  EXPECT_TRUE(surface->navMesh()->FindNearest({6, 0, 6}, {0.1f, 1, 0.1f}, p));
  // The walkable area keeps the agent's radius from the ground's edge (a ledge), and at most
  // two cells more (the edge cells themselves are ledge cells).
  const float maxX = surface->navMesh()->boundsMax().x;
  const float minZ = surface->navMesh()->boundsMin().z;
  EXPECT_LE(maxX, 15 - 0.5f);
  // With the ground's edge at 15 and a radius of 0.5, the mesh must end at 14.5 or up to two cells
  // further in; 1e-3 absorbs float rounding.
  EXPECT_GE(maxX, 15 - 0.5f - 2 * surface->cellSize - 1e-3f);
  EXPECT_GE(minZ, -15 + 0.5f);
  EXPECT_LE(minZ, -15 + 0.5f + 2 * surface->cellSize + 1e-3f);
  EXPECT_TRUE(log().Texts().empty()) << ::testing::PrintToString(log().Texts());
}

TEST_F(NavTest, MovingBodiesAndTriggersAreNotGround) {
  Ground();
  // Each box would add 12 triangles, so a crate or zone wrongly taken as ground raises the count
  // to 24 or 36.
  engine::GameObject* crate = Box("Crate", {0, 0.5f, 0}, {4, 1, 4});
  crate->AddComponent<engine::Rigidbody>();
  Box("Zone", {6, 0.5f, 0}, {4, 1, 4})->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  engine::NavMeshSurface* surface = Surface();
  // 12 triangles: the ground box alone.
  EXPECT_EQ(surface->geometry().triangleCount(), 12);
}

struct BadGround {
  const char* name;
  std::function<void(NavTest&)> build;
  const char* reason;
};

// The using declarations make Box and world public, so the case lambdas below can call them. Their
// downcast from NavTest holds because the test passes itself to build.
class BadGroundTest : public NavTest, public ::testing::WithParamInterface<BadGround> {
 public:
  using NavTest::Box;
  using NavTest::world;
};

TEST_P(BadGroundTest, NoMeshAndOneLineNamingTheSurface) {
  GetParam().build(*this);
  engine::NavMeshSurface* surface = Surface("LevelNav");
  EXPECT_EQ(surface->navMesh(), nullptr);
  const std::string line =
      std::string("navigation: NavMeshSurface on 'LevelNav': cannot build a navigation mesh: ") +
      GetParam().reason;
  // Comparing the whole log also proves that the failed build is reported once and that nothing
  // else is logged.
  EXPECT_EQ(log().Texts(), std::vector<std::string>{line});
  // An agent there reports that it has no mesh instead of failing.
  engine::NavMeshAgent* agent = Agent({0, 0, 0});
  EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
  Steps(5);
  // One line from the surface and one from the agent: the failed SetDestination and five further
  // steps together add a single line.
  EXPECT_EQ(log().Texts().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadGroundTest,
    ::testing::Values(
        BadGround{"NoColliders", [](NavTest&) {}, "no ground triangles"},
        BadGround{"GroundOnAnotherLayer",
                  [](NavTest& t) {
                    static_cast<BadGroundTest&>(t).Box("Ground", {0, -0.5f, 0}, {20, 1, 20},
                                                       {0, 0, 0}, 4);
                  },
                  "no ground triangles"},
        BadGround{"OnlySteepGround",
                  [](NavTest& t) {
                    // One face at 60 degrees.
                    engine::GameObject* go =
                        static_cast<BadGroundTest&>(t).world().CreateGameObject("Cliff");
                    go->SetActive(false);
                    auto* cliff = go->AddComponent<engine::MeshCollider>();
                    // It rises 17.3 over a run of 10, and atan(1.73) is 60 degrees. The corner
                    // order gives both triangles an upward normal, so only the slope rules them
                    // out.
                    cliff->vertices = {{-10, 0, -5}, {10, 0, -5}, {10, 17.3f, 5}, {-10, 17.3f, 5}};
                    cliff->indices = {0, 2, 1, 0, 3, 2};
                    go->SetActive(true);
                  },
                  "no walkable ground (no surface flatter than the slope limit)"},
        BadGround{"GroundNarrowerThanTheAgent",
                  [](NavTest& t) {
                    // The beam is flat but 0.6 wide, and keeping 0.5 from both long edges would
                    // need more than 1.0.
                    static_cast<BadGroundTest&>(t).Box("Beam", {0, -0.5f, 0}, {0.6f, 1, 20});
                  },
                  "no walkable ground wide enough for the agent"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nav_test
