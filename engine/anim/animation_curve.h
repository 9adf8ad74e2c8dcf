#pragma once
// A designer curve: keys with in and out tangents, cubic Hermite between keys, clamped to the
// first and last key outside them. No keys evaluates to 0; one key to its value.
#include <vector>

#include "engine/core/field_traits.h"

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per unit time)
  float outTangent = 0;  // slope leaving the key; an infinite tangent holds the value (a step)
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// A flat line of `value` from t0 to t1.
  static AnimationCurve Constant(float t0, float t1, float value);
  /// Smooth start and stop from (t0, v0) to (t1, v1): zero tangents.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;
  /// Inserts a key in time order; returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

/// JSON form: a list of keys, each [time, value] or [time, value, inTangent, outTangent], or
/// {"time":…, "value":…, "in":…, "out":…}; or the shorthand {"linear": [t0, v0, t1, v1]}.
template <>
struct FieldTraits<AnimationCurve> : PlainFieldTraits<AnimationCurve> {
  static FieldOps MakeOps();
};

}  // namespace engine
