/*
 * Runs the mesh generators through one shared set of checks, then tests appending with a
 * transform, the closed-mesh test and bounds. Each table row at the instantiation pairs a
 * generator with expected counts and bounds, and the parameterised test works out face directions
 * itself from positions and indices. Meshes are flat shaded, so corners are duplicated per face
 * and neighbouring faces meet by position, not by shared index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <utility>

#include "engine/render/mesh.h"

namespace engine {
namespace {

struct GeneratorCase {
  std::string name;
  std::function<MeshData()> make;
  size_t vertices;  // 0: not checked (the rounded box merges its planar cells)
  size_t triangles;
  Vector3 boundsMin;
  Vector3 boundsMax;
  bool convex;  // closed convex solid around the origin: every face points away from it
  // Loosened for sphere1: splitting the icosahedron once puts its widest z vertices on the
  // equator, 18° off the axis, at 0.5 × cos 18° ≈ 0.476 instead of 0.5.
  float boundsTolerance = 1e-5f;
};

std::ostream& operator<<(std::ostream& os, const GeneratorCase& c) {
  return os << c.name;
}

// Corners of a pentagon of radius 0.5 that starts on +z and steps by 72°: the widest x is 0.5 ×
// sin 72° ≈ 0.476, the lowest z is 0.5 × cos 144° ≈ -0.405.
const float kS72 = 0.5f * std::sin(72.0f * math::kDeg2Rad);
const float kC144 = 0.5f * std::cos(144.0f * math::kDeg2Rad);

class MeshGeneratorTest : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(MeshGeneratorTest, CountsBoundsNormalsAndWinding) {
  const GeneratorCase& c = GetParam();
  const MeshData mesh = c.make();
  // The loops below index positions and normals without range checks, so an invalid mesh must end
  // the test here.
  ASSERT_TRUE(mesh.Valid());
  if (c.vertices != 0) {
    EXPECT_EQ(mesh.VertexCount(), c.vertices);
  }
  EXPECT_EQ(mesh.TriangleCount(), c.triangles);

  const Bounds b = ComputeBounds(mesh);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.min()[i], c.boundsMin[i], c.boundsTolerance) << "axis " << i;
    EXPECT_NEAR(b.max()[i], c.boundsMax[i], c.boundsTolerance) << "axis " << i;
  }

  for (const Vector3& n : mesh.normals)
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    const Vector3 &a = mesh.positions[ia], &bb = mesh.positions[ib], &cc = mesh.positions[ic];
    const Vector3 face = glm::normalize(glm::cross(bb - a, cc - a));
    // Flat shading: the triangle's corners carry its face normal, and the winding agrees.
    for (uint32_t i : {ia, ib, ic}) {
      ASSERT_GT(glm::dot(face, mesh.normals[i]), 0.9999f) << "triangle " << t / 3;
    }
    // Needed besides the normal check, because a mesh with both winding and normals turned inwards
    // would agree with itself. With the origin inside a convex solid, an outward face has a
    // positive dot product with its own centre.
    if (c.convex) {
      const Vector3 centre = (a + bb + cc) / 3.0f;
      ASSERT_GT(glm::dot(face, centre), 0.0f) << "triangle " << t / 3 << " faces inwards";
    }
  }
  // Every solid encloses its volume; the plane is one-sided.
  EXPECT_EQ(IsClosed(mesh), c.convex);
  for (const Vector2& uv : mesh.uvs) {
    EXPECT_GE(uv.x, -1e-5f);
    EXPECT_LE(uv.x, 1.0f + 1e-5f);
    EXPECT_GE(uv.y, -1e-5f);
    EXPECT_LE(uv.y, 1.0f + 1e-5f);
  }
}

// The icosahedron's rings at ±atan(1/2): the upper ring has a vertex on +z, the lower on −z.
const float kSphereXZ = 0.5f * std::cos(std::atan(0.5f));
const float kSphereX = kSphereXZ * std::sin(72.0f * math::kDeg2Rad);

// Counts follow from flat shading. cylinder12 has 12 sides of 4 vertices and two caps of 12 rim
// vertices plus a centre, 48 + 26 = 74, and 24 + 24 = 48 triangles. The rounded box has 6 faces of
// 5 × 5 cells with 2 triangles each, 300.
INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshGeneratorTest,
    ::testing::Values(GeneratorCase{"box", MakeBox, 24, 12, Vector3(-0.5f), Vector3(0.5f), true},
                      GeneratorCase{
                          "plane", MakePlane, 4, 2, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
                      GeneratorCase{"cylinder12", [] { return MakeCylinder(12); }, 74, 48,
                                    Vector3(-0.5f), Vector3(0.5f), true},
                      GeneratorCase{"cylinder5",
                                    [] { return MakeCylinder(5); },
                                    32,
                                    20,
                                    {-kS72, -0.5f, kC144},
                                    {kS72, 0.5f, 0.5f},
                                    true},
                      GeneratorCase{"cone12", [] { return MakeCone(12); }, 49, 24, Vector3(-0.5f),
                                    Vector3(0.5f), true},
                      GeneratorCase{"sphere0",
                                    [] { return MakeSphere(0); },
                                    60,
                                    20,
                                    {-kSphereX, -0.5f, -kSphereXZ},
                                    {kSphereX, 0.5f, kSphereXZ},
                                    true},
                      GeneratorCase{"sphere1", [] { return MakeSphere(1); }, 240, 80,
                                    Vector3(-0.5f), Vector3(0.5f), true, 0.05f},
                      GeneratorCase{"roundedBox", [] { return MakeRoundedBox(0.1f, 2); }, 0, 300,
                                    Vector3(-0.5f), Vector3(0.5f), true}),
    [](const auto& info) { return info.param.name; });

TEST(MeshGeneratorTest, SphereVerticesLieOnItsRadius) {
  for (int s = 0; s <= 2; ++s) {
    for (const Vector3& p : MakeSphere(s).positions)
      ASSERT_NEAR(glm::length(p), 0.5f, 1e-5f);
  }
}

TEST(MeshGeneratorTest, RoundedBoxCornersAreRounded) {
  const float radius = 0.15f;
  const MeshData mesh = MakeRoundedBox(radius, 3);
  float farthest = 0.0f;
  for (const Vector3& p : mesh.positions) {
    // Every vertex sits exactly `radius` away from the inner box.
    const Vector3 core = glm::clamp(p, Vector3(-0.5f + radius), Vector3(0.5f - radius));
    ASSERT_NEAR(glm::length(p - core), radius, 1e-5f);
    farthest = std::max(farthest, glm::length(p));
  }
  // A sharp corner would lie at 0.5 × √3 ≈ 0.866; here the farthest point is 0.35 × √3 + 0.15 ≈
  // 0.756, reached only by a vertex on the corner's diagonal.
  EXPECT_NEAR(farthest, std::sqrt(3.0f) * (0.5f - radius) + radius, 1e-5f);
}

TEST(AppendMeshTest, TransformsPositionsNormalsAndColours) {
  MeshData out;
  // The scale applies first: x from -0.5..0.5 becomes -1..1, then 1..3 after the shift. Together
  // with the second, unmoved box the range is -0.5..3.
  const Matrix4 move =
      glm::translate(Matrix4(1.0f), Vector3(2, 0, 0)) * glm::scale(Matrix4(1.0f), Vector3(2, 1, 1));
  AppendMesh(out, MakeBox(), move, Color{1, 0.5f, 0.25f, 1});
  AppendMesh(out, MakeBox(), Matrix4(1.0f));
  ASSERT_TRUE(out.Valid());
  EXPECT_EQ(out.VertexCount(), 48u);
  const Bounds b = ComputeBounds(out);
  EXPECT_NEAR(b.min().x, -0.5f, 1e-6f);
  EXPECT_NEAR(b.max().x, 3.0f, 1e-6f);
  EXPECT_EQ(out.colors.front(), (Color{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(out.colors.back(), Color{});
  for (const Vector3& n : out.normals)
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
}

TEST(AppendMeshTest, MirroringKeepsFacesOutward) {
  MeshData out;
  // The x factor of -1 makes the determinant negative, which reverses the winding unless
  // AppendMesh turns the triangles back. Scaling keeps the origin inside the cone, so testing
  // faces against their centres still works.
  AppendMesh(out, MakeCone(7), glm::scale(Matrix4(1.0f), Vector3(-1, 1, 2)));
  for (size_t t = 0; t < out.indices.size(); t += 3) {
    const Vector3& a = out.positions[out.indices[t]];
    const Vector3& b = out.positions[out.indices[t + 1]];
    const Vector3& c = out.positions[out.indices[t + 2]];
    const Vector3 face = glm::cross(b - a, c - a);
    ASSERT_GT(glm::dot(face, out.normals[out.indices[t]]), 0.0f);
    ASSERT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f);
  }
}

TEST(ClosedMeshTest, AHoleOrAStrayFaceOpensAMeshAndComposedSolidsStayClosed) {
  MeshData holed = MakeBox();
  holed.indices.resize(holed.indices.size() - 6);  // one side gone
  EXPECT_FALSE(IsClosed(holed));

  MeshData solids;
  AppendMesh(solids, MakeBox(), glm::translate(Matrix4(1.0f), Vector3(2, 0, 0)));
  AppendMesh(solids, MakeCylinder(7), glm::scale(Matrix4(1.0f), Vector3(-1, 2, 1)));  // mirrored
  EXPECT_TRUE(IsClosed(solids));
  AppendMesh(solids, MakePlane(), Matrix4(1.0f));
  EXPECT_FALSE(IsClosed(solids));

  MeshData flipped = MakeBox();  // one triangle turned the other way round
  // No position changes, only the direction of the triangle's edges, so IsClosed has to pair each
  // edge with one running the opposite way.
  std::swap(flipped.indices[1], flipped.indices[2]);
  EXPECT_FALSE(IsClosed(flipped));

  EXPECT_FALSE(IsClosed(MeshData{}));
}

TEST(BoundsTest, EmptyMeshHasAZeroBox) {
  EXPECT_EQ(ComputeBounds(MeshData{}), Bounds{});
  // Positions alone are enough here; a single point gives a box of zero size at that point, not
  // one stretched to the origin.
  MeshData one;
  one.positions = {{1, 2, 3}};
  EXPECT_EQ(ComputeBounds(one), Bounds::FromMinMax({1, 2, 3}, {1, 2, 3}));
}

}  // namespace
}  // namespace engine
