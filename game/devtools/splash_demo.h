#pragma once
// Tween demo for the tween test scene: moves, turns and scales its object from `pointA` to
// `pointB` and back, three splashes at once, starting again when the last of them ends.
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/splash/splash_object.h"

class DemoSplashObject : public Korvale::Splash::SplashObject {
  BH_OBJECT(DemoSplashObject, Korvale::Splash::SplashObject)

  engine::Ref<engine::Transform> pointA;
  engine::Ref<engine::Transform> pointB;
  /// Seconds per leg.
  float duration = 1;

  void Start() override;
  void OnSplashEnds() override;

 private:
  void StartLeg();
  bool towardsB_ = true;
};
