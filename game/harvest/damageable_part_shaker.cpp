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
  startPos = transform().position();
  startRotation = transform().eulerAngles();
}

void DamageablePartShaker::Shake() {
  if (!gameObject().activeInHierarchy() || IsTaskRunning(shakeTask_)) return;
  shakeTask_ = StartTask(ShakeRoutine(), "shake");
}

engine::Task DamageablePartShaker::ShakeRoutine() {
  using engine::Random::Range;
  engine::Transform& t = transform();
  float remaining = Range(durationVec.x, durationVec.y);
  while (remaining > 0) {
    const engine::Vector3 raw{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    const engine::Vector3 dir = engine::math::Normalize(raw);
    const float power = Range(shakePower.x, shakePower.y);
    engine::Vector3 angle{0, 0, 0};
    if (isShakePos) t.SetPosition(startPos + dir * power);
    if (isShakeAngle) {
      angle = {Range(-rotationPower, rotationPower), Range(-rotationPower, rotationPower),
               Range(-rotationPower, rotationPower)};
      t.SetEulerAngles(startRotation + angle);
    }
    const int32_t W = Range(3, 6);
    int32_t w = W;
    for (;;) {
      remaining -= engine::Time::deltaTime();
      if (w <= 0) break;
      --w;
      const float b = std::clamp(1.0f - static_cast<float>(w) / static_cast<float>(W), 0.0f, 1.0f);
      t.SetEulerAngles(startRotation + angle * b);
      co_await engine::WaitForEndOfFrame();
    }
    co_await engine::NextFrame();
  }
  t.SetPosition(startPos);
  t.SetEulerAngles(startRotation);
  shakeTask_ = {};
}
