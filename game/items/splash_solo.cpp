/*
 * Flies one pooled effect between two objects and gives it back. SetData stores the end points,
 * draws the control point and duration, and shows the object. Update then derives the time
 * fraction from the game clock and sets scale and position, until Finish returns the effect to its
 * manager.
 */
#include "game/items/splash_solo.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "game/items/splash_manager.h"

using engine::Vector3;

void SplashSolo::SetData(SplashManager& manager, engine::Transform& start, engine::Transform& end) {
  splashManager = &manager;
  point_start = &start;
  point_end = &end;
  time_start = static_cast<float>(world().time().time);
  point_mid = MakeControlPoint(start.position(), end.position());
  time_duration = engine::Random::Range(durationRange.x, durationRange.y);
  // Placed before it is shown, so a reused effect does not appear where its last flight ended.
  transform().SetPosition(start.position());
  gameObject().SetActive(true);
}

// The control point's height is a world height, independent of both ends. For a path along x, side
// is (0, 0, 1), so k = 2 moves the point 2 units along z. A vertical path has no sideways
// direction, and k then has no effect.
Vector3 SplashSolo::MakeControlPoint(const Vector3& start, const Vector3& end) const {
  const Vector3 dir = engine::math::Normalize(end - start);
  const Vector3 side = engine::math::Cross(dir, engine::math::kUp);
  engine::log::Info("cross: {0}", engine::math::ToString(side));
  const float height = engine::Random::Range(heightRange.x, heightRange.y);
  const float k = engine::Random::Range(-crossAmount, crossAmount);
  return {start.x + (end.x - start.x) * 0.5f + side.x * k, height + side.y * k,
          start.z + (end.z - start.z) * 0.5f + side.z * k};
}

void SplashSolo::Update() {
  const engine::Transform* start = point_start.Get();
  const engine::Transform* end = point_end.Get();
  if (!start || !end) {
    engine::log::Error("SplashSolo: {0}: point_start or point_end is missing; the flight stops",
                       Name());
    Finish();
    return;
  }
  // A flight without duration is over on its first frame, placed at its end.
  const bool instant = time_duration <= 0;
  const float elapsed = static_cast<float>(world().time().time) - time_start;
  const float t = instant ? 1.0f : elapsed / time_duration;
  transform().SetLocalScale(engine::math::kOne * scaleCurve.Evaluate(t));
  const float u = 1 - t;
  // The weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25. At t = 1.1 they are 0.01,
  // -0.22 and 1.21, slightly past the end, but Finish hides the effect in the same call.
  transform().SetPosition(u * u * start->position() + 2 * t * u * point_mid +
                          t * t * end->position());
  if (instant || t > 1) Finish();
}

void SplashSolo::Finish() {
  if (SplashManager* manager = splashManager.Get()) {
    manager->Stack_Push(*this);
  } else {
    // With its manager gone the effect has no pool to return to, so it is just hidden.
    gameObject().SetActive(false);
  }
}

BH_REFLECT(SplashSolo) {
  return engine::TypeBuilder<SplashSolo>("SplashSolo")
      .Field<&SplashSolo::splashManager>("splashManager")
      .Field<&SplashSolo::durationRange>("durationRange")
      .Field<&SplashSolo::time_duration>("time_duration")
      .Field<&SplashSolo::time_start>("time_start")
      .Field<&SplashSolo::heightRange>("heightRange")
      .Field<&SplashSolo::crossAmount>("crossAmount")
      .Field<&SplashSolo::point_start>("point_start")
      .Field<&SplashSolo::point_end>("point_end")
      .Field<&SplashSolo::point_mid>("point_mid")
      .Field<&SplashSolo::scaleCurve>("scaleCurve")
      .Build();
}
