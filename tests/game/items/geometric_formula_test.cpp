#include "game/items/geometric_formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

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

class ScreenTest : public testkit::WorldTest {
 protected:
  ~ScreenTest() override {
    GeometricFormula::viewportProjection = saved_;
    GeometricFormula::screenSize = savedSize_;
  }

 private:
  std::function<Vector3(const Vector3&)> saved_ = GeometricFormula::viewportProjection;
  Vector2 savedSize_ = GeometricFormula::screenSize;
};

TEST_F(ScreenTest, WorldToScreenCentresTheViewportInTheRect) {
  // Default: the world point is its own viewport position.
  ExpectVec(GeometricFormula::WorldToScreen({0.5f, 0.5f, 9}, {200, 100}), {0, 0, 0});
  GeometricFormula::viewportProjection = [](const Vector3&) { return Vector3{0.75f, 0.25f, 3}; };
  ExpectVec(GeometricFormula::WorldToScreen({7, 7, 7}, {200, 100}), {50, -25, 0});
}

TEST_F(ScreenTest, ScreenToAnchorUsesTheCrossedRatios) {
  GeometricFormula::screenSize = {1000, 2000};
  // x uses rect height / screen height (0.5), y uses rect width / screen width (0.4).
  ExpectVec(GeometricFormula::ScreenToViewPort_anchorPosition({400, 1000}, {400, 600, 7}),
            {0, -260, 7});
}

TEST_F(ScreenTest, ScreenToAnchorWithoutAScreenSizeIsReported) {
  GeometricFormula::screenSize = {0, 2000};
  ExpectVec(GeometricFormula::ScreenToViewPort_anchorPosition({400, 1000}, {400, 600, 7}),
            {0, 0, 7});
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "GeometricFormula: screenSize must be positive, is (0.00, 2000.00)"));
}

}  // namespace
