/*
 * Evaluates Bézier curves by repeated linear interpolation, derives smooth handles for a list of
 * points and converts positions into the coordinates of a rect. The cubic curve is built from two
 * quadratic ones, and the handle builder is the only function here that reads the component's own
 * field. The conversions depend on the current camera or screen size, so equal arguments can give
 * different results later.
 */
#include "game/items/geometric_formula.h"

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"

using engine::Vector3;

// Points a and b slide along the two legs, and the result slides between them. With p0, p1, p2 =
// 0, 10, 0 and t = 0.5, a and b are both 5 and so is the result: the curve is pulled towards p1
// without reaching it.
Vector3 GeometricFormula::BezierFromula(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                        float t) {
  t = engine::math::Clamp01(t);
  const Vector3 a = p0 + (p1 - p0) * t;
  const Vector3 b = p1 + (p2 - p1) * t;
  return a + (b - a) * t;
}

// Blends the quadratic curve of the first three points with that of the last three.
Vector3 GeometricFormula::BezierFromula(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                        const Vector3& p3, float t) {
  t = engine::math::Clamp01(t);
  const Vector3 q1 = BezierFromula(p0, p1, p2, t);
  const Vector3 q2 = BezierFromula(p1, p2, p3, t);
  return q1 + (q2 - q1) * t;
}

std::vector<BezierClass> GeometricFormula::BezierList_MakeHandler(
    const std::vector<Vector3>& points) const {
  using engine::math::Magnitude;
  using engine::math::Normalize;
  const size_t n = points.size();
  std::vector<BezierClass> result(n);
  if (n == 1) result[0].points[1] = points[0];
  // The loop needs a second point to mirror or aim at, so shorter lists leave here.
  if (n < 2) return result;
  for (size_t i = 0; i < n; ++i) {
    const Vector3& p = points[i];
    const Vector3 prev = i == 0 ? 2.0f * points[0] - points[1] : points[i - 1];
    const Vector3 next = i == n - 1 ? 2.0f * p - points[i - 1] : points[i + 1];
    const Vector3 forward = next - p;
    const Vector3 back = p - prev;
    const float d = Magnitude(forward);
    const float e = Magnitude(back);
    // Averaging unit vectors keeps the longer segment from dominating the direction. Both handles
    // use this one direction, so the curve passes the point without a kink.
    const Vector3 dir = Normalize((Normalize(forward) + Normalize(back)) * 0.5f);
    BezierClass& out = result[i];
    out.points[1] = p;
    // Each handle scales with its own segment: 10 units back at 0.3 gives a handle 3 units long.
    if (i > 0) out.points[0] = p - e * dir * handlerPerc;
    if (i < n - 1) out.points[2] = p + d * dir * handlerPerc;
  }
  return result;
}

Vector3 GeometricFormula::WorldToScreen(const Vector3& position, const engine::Vector2& rectSize) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    engine::log::Error("GeometricFormula: WorldToScreen needs a main camera; there is none");
    return {0, 0, 0};
  }
  const Vector3 v = camera->WorldToViewportPoint(position);
  const float w = rectSize.x, h = rectSize.y;
  // Subtracting half the size moves the origin to the centre: v.x = 0.75 in a rect 200 wide gives
  // 150 - 100 = 50.
  return {v.x * w - w * 0.5f, v.y * h - h * 0.5f, 0};
}

Vector3 GeometricFormula::ScreenToViewPort_anchorPosition(const engine::Vector2& fullScreenRectSize,
                                                          const Vector3& screenPos) {
  // The input layer keeps the screen at least one pixel wide and high.
  const float screenWidth = static_cast<float>(engine::Input::ScreenWidth());
  const float screenHeight = static_cast<float>(engine::Input::ScreenHeight());
  const float w = fullScreenRectSize.x, h = fullScreenRectSize.y;
  return {screenPos.x * (h / screenHeight) - w * 0.5f, screenPos.y * (w / screenWidth) - h * 0.5f,
          screenPos.z};
}

BH_REFLECT(GeometricFormula) {
  return engine::TypeBuilder<GeometricFormula>("GeometricFormula")
      .Field<&GeometricFormula::handlerPerc>("handlerPerc")
      .Build();
}
