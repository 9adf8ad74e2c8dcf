#pragma once
// GeometricFormula: the curve functions of the flight arcs (quadratic and cubic Bézier, smooth
// handles for a point list) and two screen conversions. Base of SplashObjectMovemenet.
//
// The screen conversions read the current World: its main camera (engine::Camera::main()) and
// its screen size in pixels (engine::Input::ScreenWidth / ScreenHeight).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "game/items/bezier_class.h"

class GeometricFormula : public engine::Component {
  BH_OBJECT(GeometricFormula, engine::Component)

  /// Handle length as a fraction of the distance to the neighbouring point; used only by
  /// BezierList_MakeHandler.
  float handlerPerc = 0.3f;

  /// Quadratic Bézier curve; t is clamped to [0, 1].
  static engine::Vector3 BezierFromula(const engine::Vector3& p0, const engine::Vector3& p1,
                                       const engine::Vector3& p2, float t);
  /// Cubic Bézier curve; t is clamped to [0, 1].
  static engine::Vector3 BezierFromula(const engine::Vector3& p0, const engine::Vector3& p1,
                                       const engine::Vector3& p2, const engine::Vector3& p3,
                                       float t);

  /// One BezierClass per point with smooth handles; the first point has no back handle and the
  /// last no forward handle (zero). A single point gets two zero handles; no points, no result.
  std::vector<BezierClass> BezierList_MakeHandler(const std::vector<engine::Vector3>& points) const;

  /// A world position in the coordinates of a rect of `rectSize` centred on the view: the main
  /// camera's viewport position of it (0..1 across the view) scaled to the rect, origin at its
  /// centre; z is 0. Without a main camera: an error line and (0, 0, 0).
  static engine::Vector3 WorldToScreen(const engine::Vector3& position,
                                       const engine::Vector2& rectSize);
  /// A screen position (pixels) as an anchored position in a full-screen rect of
  /// `fullScreenRectSize`, by the screen's size in pixels. The x term uses the height ratio and
  /// the y term the width ratio.
  static engine::Vector3 ScreenToViewPort_anchorPosition(const engine::Vector2& fullScreenRectSize,
                                                         const engine::Vector3& screenPos);
};
