#pragma once
// SplashObjectHelper: effects along a flight arc, driven by the path fraction that the mover
// reports every flight frame: uniform scale, spin and local height of its own object. The
// active effects are the listeners of HelperAction, chosen by HelperReset.
#include "engine/anim/animation_curve.h"
#include "engine/core/event.h"
#include "game/items/splash_object_movemenet.h"

class SplashObjectHelper : public engine::Component {
  BH_OBJECT(SplashObjectHelper, engine::Component)

  /// The mover whose progress drives the effects.
  engine::Ref<SplashObjectMovemenet> splashObjectMovemenet;
  /// Uniform scale factor by path fraction.
  engine::AnimationCurve scaleCurve = engine::AnimationCurve::Constant(0, 1, 1);
  /// Local height by path fraction (keyless: 0).
  engine::AnimationCurve heightCurve;
  /// Handed to the mover on reset when isAddPathPercentage.
  engine::AnimationCurve pathPercentageCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  /// Reset the effects once at creation.
  bool isAutomaticAddAction = false;
  /// Give the first child a random start rotation on every reset.
  bool isRandomStartRotation = false;
  bool isAddScale = true;
  bool isAddRotate = true;
  bool isAddHeight = true;
  bool isAddPathPercentage = true;
  /// Spin axis chosen on reset: unit length or zero.
  engine::Vector3 rotationDir{0, 0, 0};
  /// The active effects, called with the path fraction.
  engine::Event<float> HelperAction;

  /// Forwards the mover's path fraction to HelperAction.
  void HelperFunction(float percentage);
  /// Clears the effects and adds the ones whose flags are on (drawing a new spin axis).
  void HelperReset();
  /// Local scale = (1, 1, 1) × scaleCurve(p).
  void ScaleAction(float percentage);
  /// Local y = heightCurve(p); x and z kept.
  void HeightAction(float percentage);
  /// The first child gets a random local rotation.
  void RotationStart();
  /// Turns about the own axes by rotationDir × 300 degrees per second of frame time.
  void RotationAction(float percentage);
  void ChangeScaleCurve(const engine::AnimationCurve& newScaleCurve);
  /// Sets isAutomaticAddAction and the three effect flags, then HelperReset.
  void ChangeAutomaticAdding(bool isAutomatic, bool addScale, bool addRotate, bool addHeight);

  void Awake() override;

 private:
  /// Last random start rotation factors.
  engine::Vector3 randomRotation{0, 0, 0};
};
