#pragma once
// DragHint: the "drag to drive" line on the gameplay screen. It hides its own object for good
// (in this run) once the player's vehicle has driven `distance` metres from where it stood
// when the hint first showed.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class DragHint : public engine::Component {
  BH_OBJECT(DragHint, engine::Component)

  /// Designer input, metres.
  float distance = 3;

  void Update() override;

 private:
  bool placed_ = false;
  engine::Vector3 start_{0, 0, 0};
};
