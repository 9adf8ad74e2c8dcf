/*
 * Runs an endless back-and-forth tween: Start launches the first leg, and each completed leg flips
 * the direction and launches the next through OnSplashEnds. The loop is driven by the splasher's
 * callbacks alone, without an Update.
 */
#include "game/devtools/splash_demo.h"

#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "game/lib/splash/splasher.h"

using namespace Korvale::Splash;

BH_REFLECT(DemoSplashObject) {
  return engine::TypeBuilder<DemoSplashObject>("DemoSplashObject")
      .Field<&DemoSplashObject::pointA>("pointA")
      .Field<&DemoSplashObject::pointB>("pointB")
      .Field<&DemoSplashObject::duration>("duration")
      .Build();
}

void DemoSplashObject::Start() {
  StartLeg();
}

void DemoSplashObject::OnSplashEnds() {
  // Entries still in the list mean that other splashes of this leg are running; without this check
  // the direction could flip more than once per leg.
  if (!splsahIndexes.empty()) return;
  towardsB_ = !towardsB_;
  StartLeg();
}

void DemoSplashObject::StartLeg() {
  Splasher* runner = splasher.Get();
  // Returning here starts no splash, so no end callback follows and the loop stops.
  if (!runner || !pointA || !pointB) {
    engine::log::Error(
        "devtools: DemoSplashObject on '{0}': splasher, pointA and pointB must be set",
        gameObject().Name());
    return;
  }
  engine::Transform* from = towardsB_ ? pointA.Get() : pointB.Get();
  engine::Transform* to = towardsB_ ? pointB.Get() : pointA.Get();
  engine::Transform* self = &transform();
  runner->StartSplash(
      std::vector<std::shared_ptr<ISplashLerper>>{
          std::make_shared<SplashPositionLerper_Transform>(from, to, duration, self),
          std::make_shared<SplashRotationLerper_Transform>(from, to, duration, self),
          std::make_shared<SplashScaleLerper_Transform>(from, to, duration, self)},
      *this);
}
