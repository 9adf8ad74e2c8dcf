/*
 * Applies scale, spin and height to an object while a mover flies. Awake subscribes HelperFunction
 * to the mover, which passes each reported path fraction on to the listeners in HelperAction.
 * HelperReset rebuilds that list from the flags, so a changed effect flag counts only after the
 * next reset. The curves are read on each call instead.
 */
#include "game/items/splash_object_helper.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"

namespace {
constexpr float kSpinDegreesPerSecond = 300;
constexpr int kStartTurnsMax = 720;  // upper bound excluded
constexpr size_t kEffectKinds = 3;   // scale, spin, height
}  // namespace

void SplashObjectHelper::Awake() {
  // Every reset refills the effects in place: room for all of them now means a flight never
  // allocates for its listeners.
  HelperAction.Reserve(kEffectKinds);
  if (SplashObjectMovemenet* mover = splashObjectMovemenet.Get())
    mover->ObjectHelperAction.Add(this, &SplashObjectHelper::HelperFunction);
  if (isAutomaticAddAction) HelperReset();
}

void SplashObjectHelper::HelperFunction(float percentage) {
  if (HelperAction.HasListeners()) HelperAction.Invoke(percentage);
}

// Clearing first keeps a repeated reset from adding an effect twice, which would double the spin.
void SplashObjectHelper::HelperReset() {
  HelperAction.Clear();
  if (isRandomStartRotation) RotationStart();
  if (isAddScale) HelperAction.Add(this, &SplashObjectHelper::ScaleAction);
  if (isAddRotate) {
    // The integer draw excludes its upper bound, so each component is -1 or 0. For example (-1, 0,
    // -1) normalizes to about (-0.71, 0, -0.71), while three zeros leave the object without spin.
    const float i = static_cast<float>(engine::Random::Range(-1, 1));
    const float j = static_cast<float>(engine::Random::Range(-1, 1));
    const float k = static_cast<float>(engine::Random::Range(-1, 1));
    rotationDir = engine::math::Normalize(engine::Vector3{i, j, k});
    HelperAction.Add(this, &SplashObjectHelper::RotationAction);
  }
  if (isAddHeight) HelperAction.Add(this, &SplashObjectHelper::HeightAction);
  // The mover keeps this curve afterwards; turning the flag off later does not bring its former
  // curve back.
  if (isAddPathPercentage) {
    if (SplashObjectMovemenet* mover = splashObjectMovemenet.Get())
      mover->ChangePathPercentageCurve(pathPercentageCurve);
  }
}

void SplashObjectHelper::ScaleAction(float percentage) {
  transform().SetLocalScale(engine::math::kOne * scaleCurve.Evaluate(percentage));
}

// The mover sets its position before it reports the fraction, so on the mover's own object this
// local y replaces the arc's height for the frame.
void SplashObjectHelper::HeightAction(float percentage) {
  engine::Vector3 p = transform().localPosition();
  p.y = heightCurve.Evaluate(percentage);
  transform().SetLocalPosition(p);
}

void SplashObjectHelper::RotationStart() {
  const float x = engine::Random::Range(-1.0f, 0.99f);
  const float y = engine::Random::Range(-1.0f, 0.99f);
  const float z = engine::Random::Range(-1.0f, 0.99f);
  randomRotation = {x, y, z};
  // Despite its name this is a factor in degrees, 0 to 719: with 360, factors (0.5, -1, 0.25) give
  // the angles (180, -360, 90).
  const float turns = static_cast<float>(engine::Random::Range(0, kStartTurnsMax));
  if (transform().childCount() == 0) {
    engine::log::Error(
        "SplashObjectHelper: {0}: isRandomStartRotation needs a child object to turn", Name());
    return;
  }
  transform().GetChild(0)->SetLocalEulerAngles(randomRotation * turns);
}

// Spin follows frame time, not the path fraction, so a longer flight turns further: about a single
// axis, 0.02 s gives 6 degrees and a flight of 0.5 s gives 150.
void SplashObjectHelper::RotationAction(float /*percentage*/) {
  transform().Rotate(rotationDir * kSpinDegreesPerSecond * world().time().deltaTime);
}

// Takes effect at the next ScaleAction, without a reset.
void SplashObjectHelper::ChangeScaleCurve(const engine::AnimationCurve& newScaleCurve) {
  scaleCurve = newScaleCurve;
}

void SplashObjectHelper::ChangeAutomaticAdding(bool isAutomatic, bool addScale, bool addRotate,
                                               bool addHeight) {
  isAutomaticAddAction = isAutomatic;
  isAddScale = addScale;
  isAddRotate = addRotate;
  isAddHeight = addHeight;
  // Runs whatever isAutomatic says; that flag only decides whether Awake resets.
  HelperReset();
}

BH_REFLECT(SplashObjectHelper) {
  return engine::TypeBuilder<SplashObjectHelper>("SplashObjectHelper")
      .Required<&SplashObjectHelper::splashObjectMovemenet>("splashObjectMovemenet")
      .Field<&SplashObjectHelper::scaleCurve>("scaleCurve")
      .Field<&SplashObjectHelper::heightCurve>("heightCurve")
      .Field<&SplashObjectHelper::pathPercentageCurve>("pathPercentageCurve")
      .Field<&SplashObjectHelper::isAutomaticAddAction>("isAutomaticAddAction")
      .Field<&SplashObjectHelper::isRandomStartRotation>("isRandomStartRotation")
      .Field<&SplashObjectHelper::isAddScale>("isAddScale")
      .Field<&SplashObjectHelper::isAddRotate>("isAddRotate")
      .Field<&SplashObjectHelper::isAddHeight>("isAddHeight")
      .Field<&SplashObjectHelper::isAddPathPercentage>("isAddPathPercentage")
      .Field<&SplashObjectHelper::rotationDir>("rotationDir")
      .Build();
}
