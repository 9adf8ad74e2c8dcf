/*
 * Turns the object every frame by whichever rate was last copied into rotationVec; switching the
 * rate takes effect at the next Update, without easing.
 */
#include "game/harvest/rotation_helper.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

BH_REFLECT(RotationHelper) {
  return engine::TypeBuilder<RotationHelper>("RotationHelper")
      .Field<&RotationHelper::slowRotation>("slowRotation")
      .Field<&RotationHelper::fastRotation>("fastRotation")
      .Operation("ChangeSpeed", &RotationHelper::ChangeSpeed)
      .Operation("TestChange", &RotationHelper::TestChange)
      .Build();
}

void RotationHelper::Awake() {
  // Overwrites any earlier choice, so a ChangeSpeed made before wake is lost.
  rotationVec = slowRotation;
}

void RotationHelper::ChangeSpeed(bool isFast) {
  rotationVec = isFast ? fastRotation : slowRotation;
}

void RotationHelper::TestChange() {
  rotationVec = engine::math::Equal(rotationVec, fastRotation) ? slowRotation : fastRotation;
}

void RotationHelper::Update() {
  // Scaled by frame time: 90 degrees per second over 0.02 s turns 1.8 degrees.
  transform().Rotate(rotationVec * engine::Time::deltaTime());
}
