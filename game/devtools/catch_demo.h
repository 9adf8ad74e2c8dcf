#pragma once
// Catching demo for the catch test scene: DemoCatcher catches every DemoCatchable of its list
// that comes within `range`; a DemoCatchable circles `center` and shrinks with its catch
// progress, and sinks out of sight once caught.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/catching/catchable.h"
#include "game/lib/catching/catcher.h"

class DemoCatchable : public Korvale::Catching::Catchable {
  BH_OBJECT(DemoCatchable, Korvale::Catching::Catchable)

  /// Centre of the circle it runs, world position.
  engine::Vector3 center{0, 0, 0};
  /// Degrees per second around `center`.
  float orbitSpeed = 30;

  bool CanCatched() const override { return true; }
  void Update() override;
};

class DemoCatcher : public Korvale::Catching::Catcher {
  BH_OBJECT(DemoCatcher, Korvale::Catching::Catcher)

  /// Catch radius, world units.
  float range = 2;
  float power = 1;
  /// The catchables it watches.
  std::vector<engine::Ref<DemoCatchable>> targets;

  engine::Transform& Transform() override { return transform(); }
  float CatchingPowerCoef() const override { return power; }
  bool CanCatch() const override { return true; }
  void Update() override;
};
