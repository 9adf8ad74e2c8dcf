#pragma once
// TestRide: a bare touch-drag mover for test scenes. A drag (direction d, power p) sets
// MovementDirection = d × p; a touch that begins or ends sets it to zero. Every frame the
// object moves by MovementDirection × Speed × frame time along its own axes.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class InputProvider;

class TestRide : public engine::Component {
  BH_OBJECT(TestRide, engine::Component)

  /// World units per second at drag power 1.
  float Speed = 1;
  engine::Ref<InputProvider> inputProvider;
  engine::Vector3 MovementDirection{0, 0, 0};

  void Start() override;
  void Update() override;

 private:
  void OnTouch(bool pressed);
  void OnDrag(const engine::Vector3& direction, float power);
};
