/*
 * Checks the camera maths on plain matrices, with no world or camera component. A pose becomes a
 * view matrix and a lens becomes a projection; WorldToViewport takes a point through both, and
 * ViewportPointToRay takes the result back into the world. Space is left-handed with +z ahead, and
 * viewport x and y run from 0 to 1, upwards for y. Expected values come from GLM, from
 * trigonometry or from the round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/render/camera_math.h"

namespace engine {
namespace {

TEST(CameraMathTest, ViewMatrixMatchesLeftHandedLookAt) {
  const Vector3 eulers[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {55, 180, 0}, {10, -40, 15}};
  for (const Vector3& e : eulers) {
    const Quaternion q = math::Euler(e);
    const Vector3 pos{3, 4, -5};
    // The target is one unit along the rotated forward axis, and up is rotated too, so the two are
    // never parallel and roll, as in the last case, is compared as well.
    const Matrix4 expected = glm::lookAtLH(pos, pos + q * math::kForward, q * math::kUp);
    const Matrix4 view = MakeViewMatrix(pos, q);
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) {
        ASSERT_NEAR(view[c][r], expected[c][r], 1e-5f) << math::ToString(e);
      }
    }
  }
}

struct ViewportCase {
  std::string name;
  Vector3 cameraEuler;
  Vector3 point;
  Vector3 expected;  // x, y in 0..1, z distance; NaN: only the side is checked
  int side;          // -1 left half, +1 right half, 0 centre column
};

// GoogleTest prints a failing parameter through this operator; without it the struct would show up
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const ViewportCase& c) {
  return os << c.name;
}

class WorldToViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(WorldToViewportTest, ProjectsLeftHanded) {
  const ViewportCase& c = GetParam();
  const float fov = 60.0f;
  const Matrix4 view = MakeViewMatrix({0, 0, 0}, math::Euler(c.cameraEuler));
  const Matrix4 proj = MakePerspective(fov, 16.0f / 9.0f, 0.3f, 100.0f);
  const Vector3 v = WorldToViewport(c.point, view, proj);
  for (int i = 0; i < 3; ++i) {
    // NaN would fail EXPECT_NEAR against any value, so such components are skipped and left to the
    // side check. With side 0, "behind" checks nothing but its depth of -5.
    if (!std::isnan(c.expected[i])) {
      EXPECT_NEAR(v[i], c.expected[i], 1e-4f) << "component " << i;
    }
  }
  if (c.side > 0) {
    EXPECT_GT(v.x, 0.5f);
  }
  if (c.side < 0) {
    EXPECT_LT(v.x, 0.5f);
  }
}

const float kNaN = std::nanf("");
const float kTop = 10.0f * std::tan(30.0f * math::kDeg2Rad);  // the top edge at 10 m
// kTop is about 5.77, so 2 m up gives 0.5 + 0.5 * 0.346, about 0.673.
const float kPitchedY = 0.5f + 0.5f * (2.0f / kTop);          // 2 m above centre at 10 m

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToViewportTest,
    ::testing::Values(ViewportCase{"ahead", {0, 0, 0}, {0, 0, 10}, {0.5f, 0.5f, 10}, 0},
                      ViewportCase{"plusXIsRight", {0, 0, 0}, {3, 0, 10}, {kNaN, 0.5f, 10}, 1},
                      ViewportCase{"minusXIsLeft", {0, 0, 0}, {-3, 0, 10}, {kNaN, 0.5f, 10}, -1},
                      ViewportCase{"topEdge", {0, 0, 0}, {0, kTop, 10}, {0.5f, 1.0f, 10}, 0},
                      ViewportCase{"behind", {0, 0, 0}, {0, 0, -5}, {kNaN, kNaN, -5}, 0},
                      // Turned 90° right the camera looks along +x; its right is −z.
                      ViewportCase{"yawedAhead", {0, 90, 0}, {10, 0, 0}, {0.5f, 0.5f, 10}, 0},
                      ViewportCase{"yawedRight", {0, 90, 0}, {10, 0, -3}, {kNaN, 0.5f, 10}, 1},
                      // Pitched 90° down it looks along −y with +z at the screen's top.
                      ViewportCase{
                          "pitchedDown", {90, 0, 0}, {0, -10, 2}, {0.5f, kPitchedY, 10}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(CameraMathTest, RayThroughProjectedPointHitsIt) {
  const Matrix4 view = MakeViewMatrix({1, 6, -9}, math::Euler(35, 20, 0));
  const Matrix4 proj = MakePerspective(50, 1.5f, 0.3f, 200);
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{4, 1, 3}, Vector3{-2, 0.5f, 8}}) {
    const Vector3 v = WorldToViewport(p, view, proj);
    const CameraRay ray = ViewportPointToRay({v.x, v.y}, view, proj);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    const Vector3 toPoint = p - ray.origin;
    const float along = glm::dot(toPoint, ray.direction);
    EXPECT_GT(along, 0.0f);
    // Taking away the part along the unit direction leaves the point's sideways distance from the
    // ray. A reversed ray would also give zero here, hence the sign check before it.
    EXPECT_NEAR(glm::length(toPoint - ray.direction * along), 0.0f, 1e-3f);
  }
}

TEST(CameraMathTest, OrthographicMapsHalfHeightToTheEdge) {
  const Matrix4 view = MakeViewMatrix({0, 0, 0}, math::kIdentity);
  const Matrix4 proj = MakeOrthographic(5.0f, 2.0f, 0.1f, 50.0f);
  // Half height 5 and aspect 2 give a half width of 10, so this is the top right corner. Its z
  // must still be the distance 20, although an orthographic projection leaves w at 1.
  const Vector3 v = WorldToViewport({10, 5, 20}, view, proj);
  EXPECT_NEAR(v.x, 1.0f, 1e-5f);
  EXPECT_NEAR(v.y, 1.0f, 1e-5f);
  EXPECT_NEAR(v.z, 20.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
