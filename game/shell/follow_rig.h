#pragma once
// A camera rig that follows a target from behind and above: it eases towards the target's
// position plus an offset turned by the target's heading, and looks at a point above the
// target.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class FollowRig : public engine::Component {
  BH_OBJECT(FollowRig, engine::Component)

  engine::Ref<engine::Transform> target;
  /// Offset from the target in the target's heading frame (x right, y up, z forward).
  engine::Vector3 offset{0, 9, -7};
  /// Point looked at, relative to the target, world axes.
  engine::Vector3 lookOffset{0, 1, 0};
  /// Follow the target's heading (yaw) or keep a fixed world direction.
  bool followHeading = false;
  /// Easing rate, per second; higher follows more tightly.
  float positionSharpness = 4.0f;

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vector3 Wanted() const;
};
