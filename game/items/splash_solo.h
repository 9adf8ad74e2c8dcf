#pragma once
// SplashSolo: one pooled one-shot arc. Flies for a random duration along a quadratic curve
// between two objects' current positions, through a control point fixed at launch with a
// random height and sideways offset, scaling by time fraction; once past its end (fraction
// above 1, not clamped) it hides and returns to its manager's pool.
#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class SplashManager;

class SplashSolo : public engine::Component {
  BH_OBJECT(SplashSolo, engine::Component)

  /// Owner pool.
  engine::Ref<SplashManager> splashManager;
  /// Range of the flight duration, seconds.
  engine::Vector2 durationRange{0.2f, 0.4f};
  /// Duration of the current flight, seconds; 0 or less ends the flight on its first frame.
  float time_duration = 0;
  /// Game time at launch, seconds.
  float time_start = 0;
  /// Range of the control point's world height.
  engine::Vector2 heightRange{0, 1};
  /// Largest sideways offset of the control point.
  float crossAmount = 2;
  engine::Ref<engine::Transform> point_start;
  engine::Ref<engine::Transform> point_end;
  /// The control point, fixed at launch.
  engine::Vector3 point_mid{0, 0, 0};
  /// Uniform scale by time fraction.
  engine::AnimationCurve scaleCurve = engine::AnimationCurve::Constant(0, 1, 1);

  /// Launches the effect: shown at once at its start point.
  void SetData(SplashManager& manager, engine::Transform& start, engine::Transform& end);

  void Update() override;

 private:
  engine::Vector3 MakeControlPoint(const engine::Vector3& start, const engine::Vector3& end) const;
  void Finish();
};
