#pragma once
// Lerpers of the tween kit: one timed change of a position, rotation or scale. A lerper knows
// its start and end values, its duration and the target it writes to; a Splasher steps it once
// per frame with t from 0 to 1 (see splasher.h). Lerpers are plain objects shared with the
// running splash:
//
//   auto move = std::make_shared<SplashPositionLerper_Vector3>(from, to, 0.5f, &box->transform());
//   int index = splasher->StartSplash(move, *splashObject);
//
// Every value is interpolated with t clamped to [0, 1]. Position and rotation are written as
// world values, scale as the local scale. A lerper without a target only updates CurrentValue.
// The _Transform lerpers read the present placement of their two nodes at every step.
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace Korvale::Splash {

class ISplashObject;
class ISplashLerper;

using SplashLerperEvent = engine::Event<ISplashLerper*, ISplashObject*>;

class ISplashLerper {
 public:
  virtual ~ISplashLerper() = default;
  virtual int32_t SplashIndex() const = 0;
  virtual void SetSplashIndex(int32_t index) = 0;
  /// Seconds; must be positive.
  virtual float Duratrion() const = 0;
  virtual void OnSplashStart() = 0;
  virtual void OnSplashLoop(float t) = 0;
  virtual void OnSplashEnd() = 0;
  virtual engine::Event<float>& SplashLoopEvent() = 0;
  virtual SplashLerperEvent& SplashStartEvent() = 0;
  virtual SplashLerperEvent& SplashEndEvent() = 0;
};

class SplashLerper : public ISplashLerper {
 public:
  int32_t SplashIndex() const override { return splashIndex_; }
  void SetSplashIndex(int32_t index) override { splashIndex_ = index; }
  float Duratrion() const override { return SplashDuration(); }
  engine::Event<float>& SplashLoopEvent() override { return loopEvent_; }
  SplashLerperEvent& SplashStartEvent() override { return startEvent_; }
  SplashLerperEvent& SplashEndEvent() override { return endEvent_; }

 protected:
  virtual float SplashDuration() const = 0;

 private:
  int32_t splashIndex_ = 0;
  engine::Event<float> loopEvent_;
  SplashLerperEvent startEvent_;
  SplashLerperEvent endEvent_;
};

/// Base of lerpers between two held values of type V.
template <class V>
class SplashLerper_Value : public SplashLerper {
 public:
  SplashLerper_Value(const V& start, const V& end) : Start(start), End(end), currentValue_(start) {}
  V Start;
  V End;
  const V& CurrentValue() const { return currentValue_; }

 protected:
  void SetCurrentValue(const V& v) { currentValue_ = v; }

 private:
  V currentValue_;
};

using SplashLerper_Vector3 = SplashLerper_Value<engine::Vector3>;
using SplashLerper_Quaternioin = SplashLerper_Value<engine::Quaternion>;

/// Base of lerpers between the present placements of two nodes; CurrentValue is a T.
template <class T>
class SplashLerper_Transform : public SplashLerper {
 public:
  SplashLerper_Transform(engine::Transform* start, engine::Transform* end)
      : Start(start), End(end) {}
  engine::Ref<engine::Transform> Start;
  engine::Ref<engine::Transform> End;
  const T& CurrentValue() const { return currentValue_; }

 protected:
  void SetCurrentValue(const T& v) { currentValue_ = v; }

 private:
  T currentValue_{};
};

/// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
engine::Quaternion SplashNlerp(const engine::Quaternion& a, engine::Quaternion b, float t);

/// Holds the target and the duration shared by every concrete lerper.
template <class Base>
class SplashTargetLerper : public Base {
 public:
  template <class S>
  SplashTargetLerper(const S& start, const S& end, float duration, engine::Transform* target)
      : Base(start, end), targetTransform(target), duration(duration) {}

  engine::Ref<engine::Transform> targetTransform;
  float duration;

  void OnSplashStart() override {}
  void OnSplashEnd() override {}

 protected:
  float SplashDuration() const override { return duration; }
};

class SplashPositionLerper_Vector3 : public SplashTargetLerper<SplashLerper_Vector3> {
 public:
  using SplashTargetLerper::SplashTargetLerper;
  void OnSplashLoop(float t) override;
};

class SplashPositionLerper_Transform
    : public SplashTargetLerper<SplashLerper_Transform<engine::Vector3>> {
 public:
  SplashPositionLerper_Transform(engine::Transform* start, engine::Transform* end, float duration,
                                 engine::Transform* target)
      : SplashTargetLerper(start, end, duration, target) {}
  void OnSplashLoop(float t) override;
};

/// Euler angles in degrees, interpolated component by component.
class SplashRotationLerper_Vector3 : public SplashTargetLerper<SplashLerper_Vector3> {
 public:
  using SplashTargetLerper::SplashTargetLerper;
  void OnSplashLoop(float t) override;
};

class SplashRotationLerper_Quaternioin : public SplashTargetLerper<SplashLerper_Quaternioin> {
 public:
  using SplashTargetLerper::SplashTargetLerper;
  void OnSplashLoop(float t) override;
};

class SplashRotationLerper_Transform
    : public SplashTargetLerper<SplashLerper_Transform<engine::Quaternion>> {
 public:
  SplashRotationLerper_Transform(engine::Transform* start, engine::Transform* end, float duration,
                                 engine::Transform* target)
      : SplashTargetLerper(start, end, duration, target) {}
  void OnSplashLoop(float t) override;
};

class SplashScaleLerper_Vector3 : public SplashTargetLerper<SplashLerper_Vector3> {
 public:
  using SplashTargetLerper::SplashTargetLerper;
  void OnSplashLoop(float t) override;
};

class SplashScaleLerper_Transform
    : public SplashTargetLerper<SplashLerper_Transform<engine::Vector3>> {
 public:
  SplashScaleLerper_Transform(engine::Transform* start, engine::Transform* end, float duration,
                              engine::Transform* target)
      : SplashTargetLerper(start, end, duration, target) {}
  void OnSplashLoop(float t) override;
};

}  // namespace Korvale::Splash
