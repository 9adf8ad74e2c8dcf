#pragma once
// DamageablePartShaker: jolts its object about its rest pose for a short random time, then
// snaps it back. Each jolt moves the object once by up to `shakePower` and eases its tilt
// toward a random angle (up to `rotationPower` per axis) over 3 to 5 frames; the shake ends at
// the first jolt boundary after its drawn duration (`durationVec`) is used up.
//
// The rest pose is the world pose before the first frame. Shake() while a shake runs, or while
// the object is inactive, does nothing; switching the object or the shaker off stops a running
// shake at the rest pose, and the next Shake() after reactivation starts afresh.
//
// The shake steps in Update (a shake starts often under a tool, and a task per shake would
// allocate every time); the first step runs inside Shake().
#include <cstdint>
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class DamageablePartShaker : public engine::Component {
  BH_OBJECT(DamageablePartShaker, engine::Component)

  // Designer inputs, in declaration order.
  /// Range (min, max) of a shake's length, seconds.
  engine::Vector2 durationVec{0.2f, 0.3f};
  /// Range (min, max) of one jolt's displacement, world units.
  engine::Vector2 shakePower{0.05f, 0.1f};
  /// Largest tilt per axis, degrees.
  float rotationPower = 3;
  bool isShakePos = true;
  bool isShakeAngle = true;

  /// Rest position (world) and orientation (world Euler degrees), taken before the first frame.
  engine::Vector3 startPos{0, 0, 0};
  engine::Vector3 startRotation{0, 0, 0};

  /// Starts a shake unless one is running or the object is inactive.
  void Shake();
  bool IsShaking() const { return shaking_; }

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void StepShake();
  void StartJolt();

  bool hasRestPose_ = false;
  bool shaking_ = false;
  bool needJolt_ = false;  // the next step starts a jolt (or ends the shake)
  float remaining_ = 0;    // seconds of the drawn duration left
  engine::Vector3 angle_{0, 0, 0};
  int32_t joltFrames_ = 0;  // W: frames of this jolt's tilt-in
  int32_t joltLeft_ = 0;    // w
};
