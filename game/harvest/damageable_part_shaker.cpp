#include "game/harvest/damageable_part_shaker.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/random.h"

BH_REFLECT(DamageablePartShaker) {
  return engine::TypeBuilder<DamageablePartShaker>("DamageablePartShaker")
      .Field<&DamageablePartShaker::durationVec>("durationVec")
      .Field<&DamageablePartShaker::shakePower>("shakePower")
      .Field<&DamageablePartShaker::rotationPower>("rotationPower")
      .Field<&DamageablePartShaker::isShakePos>("isShakePos")
      .Field<&DamageablePartShaker::isShakeAngle>("isShakeAngle")
      .Operation("Shake", &DamageablePartShaker::Shake)
      .Build();
}

void DamageablePartShaker::Start() {
  if (hasRestPose_) return;
  startPos = transform().position();
  startRotation = transform().eulerAngles();
  hasRestPose_ = true;
}

void DamageablePartShaker::Shake() {
  if (!gameObject().activeInHierarchy() || shaking_) return;
  Start();  // a shake before the first frame still returns to where the object stood
  shaking_ = true;
  needJolt_ = true;
  remaining_ = engine::Random::Range(durationVec.x, durationVec.y);
  StepShake();
}

void DamageablePartShaker::Update() {
  if (shaking_) StepShake();
}

// A shake cut off by switching the object or the shaker off ends at rest, as a finished one
// does, so the piece never stays where the last jolt put it.
void DamageablePartShaker::OnDisable() {
  if (!shaking_) return;
  shaking_ = false;
  transform().SetPosition(startPos);
  transform().SetEulerAngles(startRotation);
}

// One frame of a shake. A jolt moves the object once, then eases its tilt in over W frames
// (1/W of the angle first, all of it last) and holds one more frame; the shake ends at the
// first jolt boundary after its duration is used up, snapping back to rest.
void DamageablePartShaker::StepShake() {
  engine::Transform& t = transform();
  if (needJolt_) {
    if (remaining_ <= 0) {
      t.SetPosition(startPos);
      t.SetEulerAngles(startRotation);
      shaking_ = false;
      return;
    }
    StartJolt();
  }
  remaining_ -= engine::Time::deltaTime();
  if (joltLeft_ <= 0) {
    needJolt_ = true;
    return;
  }
  --joltLeft_;
  const float b = std::clamp(1.0f - static_cast<float>(joltLeft_) / static_cast<float>(joltFrames_),
                             0.0f, 1.0f);
  t.SetEulerAngles(startRotation + angle_ * b);
}

void DamageablePartShaker::StartJolt() {
  using engine::Random::Range;
  engine::Transform& t = transform();
  needJolt_ = false;
  const engine::Vector3 raw{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
  const engine::Vector3 dir = engine::math::Normalize(raw);
  const float power = Range(shakePower.x, shakePower.y);
  angle_ = {0, 0, 0};
  if (isShakePos) t.SetPosition(startPos + dir * power);
  if (isShakeAngle) {
    angle_ = {Range(-rotationPower, rotationPower), Range(-rotationPower, rotationPower),
              Range(-rotationPower, rotationPower)};
    t.SetEulerAngles(startRotation + angle_);
  }
  joltFrames_ = joltLeft_ = Range(3, 6);
}
