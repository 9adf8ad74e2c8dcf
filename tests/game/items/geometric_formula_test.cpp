#include "game/items/geometric_formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/render/camera.h"

#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

void ExpectVec(const Vector3& actual, const Vector3& expected) {
  testkit::ExpectVec(actual, expected, 1e-5f);
}

struct QuadraticCase {
  Vector3 p0, p1, p2;
  float t;
  Vector3 expected;
};

TEST(GeometricFormulaTest, QuadraticCurveClampsItsParameter) {
  const Vector3 p0{0, 0, 0}, p1{0, 4, 0}, p2{2, 0, 0};
  const std::vector<QuadraticCase> cases = {
      {p0, p1, p2, -0.5f, p0},
      {p0, p1, p2, 0.0f, p0},
      {p0, p1, p2, 0.5f, {0.5f, 2, 0}},
      {p0, p1, p2, 1.0f, p2},
      {p0, p1, p2, 1.7f, p2},
      {p0, p1, p2, 0.25f, {0.125f, 1.5f, 0}},
      {{1, 1, 1}, {3, 1, 5}, {5, 1, 1}, 0.5f, {3, 1, 3}},
  };
  for (const QuadraticCase& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectVec(GeometricFormula::BezierFromula(c.p0, c.p1, c.p2, c.t), c.expected);
  }
}

TEST(GeometricFormulaTest, CubicCurveIsTheBlendOfTwoQuadraticsAndClamps) {
  const Vector3 p0{0, 0, 0}, p1{0, 4, 0}, p2{2, 4, 0}, p3{2, 0, 0};
  // (p0 + 3 p1 + 3 p2 + p3) / 8 at the middle.
  ExpectVec(GeometricFormula::BezierFromula(p0, p1, p2, p3, 0.5f), {1, 3, 0});
  ExpectVec(GeometricFormula::BezierFromula(p0, p1, p2, p3, -1.0f), p0);
  ExpectVec(GeometricFormula::BezierFromula(p0, p1, p2, p3, 2.0f), p3);
}

class HandlerTest : public testkit::WorldTest {
 protected:
  GeometricFormula* formula = Make("formula")->AddComponent<GeometricFormula>();
};

TEST_F(HandlerTest, SmoothHandlesOnAStraightLine) {
  EXPECT_FLOAT_EQ(formula->handlerPerc, 0.3f);
  auto list = formula->BezierList_MakeHandler({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ASSERT_EQ(list.size(), 3u);
  // Point 0: only a forward handle; point 2: only a back handle (unset handles stay zero).
  ExpectVec(list[0].points[0], {0, 0, 0});
  ExpectVec(list[0].points[1], {0, 0, 0});
  ExpectVec(list[0].points[2], {0.3f, 0, 0});
  ExpectVec(list[1].points[0], {0.7f, 0, 0});
  ExpectVec(list[1].points[1], {1, 0, 0});
  ExpectVec(list[1].points[2], {1.3f, 0, 0});
  ExpectVec(list[2].points[0], {1.7f, 0, 0});
  ExpectVec(list[2].points[1], {2, 0, 0});
  ExpectVec(list[2].points[2], {0, 0, 0});
}

TEST_F(HandlerTest, HandleLengthsFollowTheDistanceToEachNeighbour) {
  formula->handlerPerc = 0.5f;
  // Around the corner at (1, 0, 0): back toward (0, 0, 0) at distance 1, forward toward
  // (1, 0, 2) at distance 2; the shared direction bisects the two.
  auto list = formula->BezierList_MakeHandler({{0, 0, 0}, {1, 0, 0}, {1, 0, 2}});
  ASSERT_EQ(list.size(), 3u);
  const float s = 1 / std::sqrt(2.0f);
  ExpectVec(list[1].points[0], Vector3{1, 0, 0} - 1.0f * Vector3{s, 0, s} * 0.5f);
  ExpectVec(list[1].points[2], Vector3{1, 0, 0} + 2.0f * Vector3{s, 0, s} * 0.5f);
}

TEST_F(HandlerTest, EmptyAndSinglePointLists) {
  EXPECT_TRUE(formula->BezierList_MakeHandler({}).empty());
  auto one = formula->BezierList_MakeHandler({{4, 5, 6}});
  ASSERT_EQ(one.size(), 1u);
  ExpectVec(one[0].points[0], {0, 0, 0});
  ExpectVec(one[0].points[1], {4, 5, 6});
  ExpectVec(one[0].points[2], {0, 0, 0});
}

TEST(BezierClassTest, ConstructorFillsBackPointForwardInIndexOrder) {
  BezierClass b({1, 0, 0}, {0, 0, 0}, {2, 0, 0});
  ExpectVec(b.points[0], {0, 0, 0});
  ExpectVec(b.points[1], {1, 0, 0});
  ExpectVec(b.points[2], {2, 0, 0});
  for (const Vector3& p : BezierClass().points)
    ExpectVec(p, {0, 0, 0});
}

// A main camera 10 units behind the origin looking along +z with a 90° vertical view, so
// that at the origin plane the view spans ±10 vertically and ±10 × aspect across.
class ScreenTest : public testkit::WorldTest {
 protected:
  engine::Camera* MakeCamera(const char* name, const Vector3& position, bool isMain = true) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition(position);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->fieldOfView = 90;
    camera->isMain = isMain;
    go->SetActive(true);
    return camera;
  }
  engine::InputSystem& input = engine::InputSystem::Install(world());
};

struct ProjectionCase {
  const char* name;
  int screenWidth, screenHeight;
  Vector3 point;
  Vector3 expected;  // in a 200 × 100 rect
};

TEST_F(ScreenTest, WorldToScreenProjectsThroughTheMainCameraAtTheScreensAspect) {
  // A camera that is not the main one, in front of the main one, changes nothing.
  MakeCamera("side", {50, 0, -3}, false);
  MakeCamera("main", {0, 0, -10});
  for (const ProjectionCase& c : {
           ProjectionCase{"AheadIsTheCentre", 1000, 1000, {0, 0, 0}, {0, 0, 0}},
           ProjectionCase{"TopEdge", 1000, 1000, {0, 10, 0}, {0, 50, 0}},
           ProjectionCase{"HalfwayRight", 1000, 1000, {5, 0, 0}, {50, 0, 0}},
           ProjectionCase{"WideScreenSpreadsX", 2000, 1000, {10, 0, 0}, {50, 0, 0}},
           ProjectionCase{"PortraitScreenNarrowsX", 500, 1000, {-2.5f, -5, 0}, {-50, -25, 0}},
           ProjectionCase{"FartherIsCloserToTheCentre", 1000, 1000, {10, 0, 10}, {50, 0, 0}},
       }) {
    SCOPED_TRACE(c.name);
    input.SetScreenSize(c.screenWidth, c.screenHeight);
    testkit::ExpectVec(GeometricFormula::WorldToScreen(c.point, {200, 100}), c.expected, 1e-3f);
  }
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(ScreenTest, WorldToScreenFollowsTheCameraAndReportsItsAbsence) {
  EXPECT_EQ(GeometricFormula::WorldToScreen({0, 0, 0}, {200, 100}), Vector3(0, 0, 0));
  EXPECT_EQ(log().Texts(), std::vector<std::string>{"GeometricFormula: WorldToScreen needs a main "
                                                    "camera; there is none"});
  input.SetScreenSize(1000, 1000);
  engine::Camera* camera = MakeCamera("main", {0, 0, -10});
  camera->transform().SetPosition({-5, 0, -10});  // the point is now right of the centre
  testkit::ExpectVec(GeometricFormula::WorldToScreen({0, 0, 0}, {200, 100}), {50, 0, 0}, 1e-3f);
}

TEST_F(ScreenTest, ScreenToAnchorUsesTheScreensPixelsAndTheCrossedRatios) {
  input.SetScreenSize(1000, 2000);
  // x uses rect height / screen height (0.5), y uses rect width / screen width (0.4).
  ExpectVec(GeometricFormula::ScreenToViewPort_anchorPosition({400, 1000}, {400, 600, 7}),
            {0, -260, 7});
  // A full-screen rect of the screen's own size maps pixels to centred pixels.
  input.SetScreenSize(720, 1280);
  ExpectVec(GeometricFormula::ScreenToViewPort_anchorPosition({720, 1280}, {720, 0, 0}),
            {360, -640, 0});
}

}  // namespace
