/*
 * Works out each tween step: the value between start and end at t is stored as the current value,
 * then written to the target if it still exists.
 */
#include "game/lib/splash/splash_lerper.h"

namespace Korvale::Splash {

namespace math = engine::math;

engine::Quaternion SplashNlerp(const engine::Quaternion& a, engine::Quaternion b, float t) {
  t = math::Clamp01(t);
  // q and -q are the same rotation; a negative dot product means the mix would take the longer
  // arc, so one end is negated.
  if (glm::dot(a, b) < 0) b = -b;
  const engine::Quaternion q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                             a.z + (b.z - a.z) * t);
  // Mixing by component shortens the quaternion: halfway between rotations 90 degrees apart its
  // length is about 0.92.
  return glm::normalize(q);
}

void SplashPositionLerper_Vector3::OnSplashLoop(float t) {
  SetCurrentValue(math::Lerp(Start, End, t));
  if (engine::Transform* target = targetTransform.Get()) target->SetPosition(CurrentValue());
}

void SplashPositionLerper_Transform::OnSplashLoop(float t) {
  // If either node is gone, the last computed value is kept and still written to the target.
  if (Start && End) SetCurrentValue(math::Lerp(Start->position(), End->position(), t));
  if (engine::Transform* target = targetTransform.Get()) target->SetPosition(CurrentValue());
}

void SplashRotationLerper_Vector3::OnSplashLoop(float t) {
  // Angles do not wrap: from 350 to 10 degrees, t = 0.5 gives 180, not 0.
  SetCurrentValue(math::Lerp(Start, End, t));
  if (engine::Transform* target = targetTransform.Get()) target->SetEulerAngles(CurrentValue());
}

void SplashRotationLerper_Quaternioin::OnSplashLoop(float t) {
  SetCurrentValue(SplashNlerp(Start, End, t));
  if (engine::Transform* target = targetTransform.Get()) target->SetRotation(CurrentValue());
}

void SplashRotationLerper_Transform::OnSplashLoop(float t) {
  if (Start && End) SetCurrentValue(SplashNlerp(Start->rotation(), End->rotation(), t));
  if (engine::Transform* target = targetTransform.Get()) target->SetRotation(CurrentValue());
}

void SplashScaleLerper_Vector3::OnSplashLoop(float t) {
  SetCurrentValue(math::Lerp(Start, End, t));
  if (engine::Transform* target = targetTransform.Get()) target->SetLocalScale(CurrentValue());
}

void SplashScaleLerper_Transform::OnSplashLoop(float t) {
  if (Start && End) SetCurrentValue(math::Lerp(Start->localScale(), End->localScale(), t));
  if (engine::Transform* target = targetTransform.Get()) target->SetLocalScale(CurrentValue());
}

}  // namespace Korvale::Splash
