#pragma once
// SplashObjectMovemenet: moves its object along a quadratic Bézier arc from a start fixed at
// launch to a fixed or moving end within `time_max` seconds, then calls `endAction` once.
// Idle (disabled) until a StartData; disables itself when the flight time is used up.
#include "engine/anim/animation_curve.h"
#include "engine/core/event.h"
#include "game/items/geometric_formula.h"

class SplashObjectMovemenet : public GeometricFormula {
  BH_OBJECT(SplashObjectMovemenet, GeometricFormula)

  /// Added to the control point.
  engine::Vector3 midOffset{0, 0, 0};
  /// Maps the elapsed-time fraction to the path fraction. Keyless at creation: made linear.
  engine::AnimationCurve pathPercentageCurve;
  /// Called every flight frame with the path fraction.
  engine::Event<float> ObjectHelperAction;
  /// Called once when the flight time is used up.
  engine::Slot<> endAction;
  /// Moving end point, read every frame when !isStaticEndPoint.
  engine::Ref<engine::Transform> tranform_end;
  /// World start point, fixed when the flight starts.
  engine::Vector3 point_start{0, 0, 0};
  /// Fixed end point, used when isStaticEndPoint.
  engine::Vector3 point_fixEnd{0, 0, 0};
  bool isStaticEndPoint = true;
  /// Height of the control point above the chord's midpoint, world units.
  float midPointHeight = 0;
  /// Flight duration, seconds; 0 or less makes the flight end on its first frame at the end.
  float time_max = 0;
  /// Seconds flown.
  float time_current = 0;
  /// A flight is under way.
  bool isMoveActive = false;

  /// point_fixEnd, or the current world position of tranform_end for a moving end. A moving
  /// end that was destroyed is reported once per flight; its last known position is used.
  engine::Vector3 point_end() const;
  /// The control point: the chord's midpoint raised by midPointHeight, plus midOffset.
  engine::Vector3 point_midHelper() const;

  /// Flight from `transform_start`'s position toward the moving `transform_end`.
  void StartData(engine::Delegate<> action, engine::Transform& transform_start,
                 engine::Transform& transform_end, float height, float duration);
  /// Flight from `transform_start`'s position toward the fixed `fixEnd`.
  void StartData(engine::Delegate<> action, engine::Transform& transform_start,
                 const engine::Vector3& fixEnd, float height, float duration);
  /// midOffset = a uniform draw in ±range/2 on each axis (x, then y, then z).
  void SetRandomOffsetMid(float xRange, float yRange, float zRange);
  void ChangePathPercentageCurve(const engine::AnimationCurve& newCurve);
  /// One flight step: place, advance the time, notify, end when the time is used up.
  void MoveObject();

  void Awake() override;
  void Start() override;
  void Update() override { MoveObject(); }

 private:
  void StartData(engine::Delegate<> action, engine::Transform& transform_start, float height,
                 float duration);

  mutable engine::Vector3 lastEnd_{0, 0, 0};
  mutable bool endMissingReported_ = false;
};
