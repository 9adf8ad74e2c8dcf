#pragma once
// RotationHelper: spins its object at a constant rate about its own axes (degrees per second),
// slow or fast. Tool animations switch the rate with ChangeSpeed.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class RotationHelper : public engine::Component {
  BH_OBJECT(RotationHelper, engine::Component)

  // Designer inputs, in declaration order; degrees per second about the local axes.
  engine::Vector3 slowRotation{0, 0, 0};
  engine::Vector3 fastRotation{0, 0, 0};
  /// The rate in use.
  engine::Vector3 rotationVec{0, 0, 0};

  void ChangeSpeed(bool isFast);
  /// Designer's test operation: toggles between the two rates.
  void TestChange();

  void Awake() override;
  void Update() override;
};
