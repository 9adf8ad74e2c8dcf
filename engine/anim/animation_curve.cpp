/*
 * Evaluates keyed curves and reads and writes them as JSON. Keys enter through the sorting
 * constructor or through AddKey, which inserts in time order, and Evaluate depends on that order
 * to find the two keys around a time by binary search.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // The sort is stable, so keys sharing a time keep their given order. That allows a jump in
  // mid-curve: with (1, 0) then (1, 5), the value nears 0 before time 1 and is 5 at it.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope falls back to 0. From (0, 1) to (2, 5) it is 4
  // / 2 = 2.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // The search stops past keys of the same time, so the new key goes after them: adding time 1 to
  // keys at 0, 1, 1, 2 returns index 3.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Here t lies strictly between the first and last times, so the result is neither begin nor end,
  // and both it and the key before it exist.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  const float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  // A non-finite tangent on either side makes a step: k0's value holds until t reaches k1's time.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit time while s runs from 0 to 1, so dt scales them. On the line
  // from (0, 1) to (2, 5), t = 1 gives s = 0.5 and 0.5 + 0.5 + 2.5 - 0.5 = 3.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

FieldOps FieldTraits<AnimationCurve>::MakeOps() {
  return {"curve", &Copy, nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            out = nlohmann::ordered_json::array();
            for (const Keyframe& k : static_cast<const AnimationCurve*>(f)->keys())
              out.push_back({k.time, k.value, k.inTangent, k.outTangent});
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            auto& curve = *static_cast<AnimationCurve*>(f);
            if (in.is_object() && in.contains("linear")) {
              float v[4];
              if (!fields::ReadFloats(in["linear"], v, 4, error)) return false;
              curve = AnimationCurve::Linear(v[0], v[1], v[2], v[3]);
              return true;
            }
            if (!in.is_array()) {
              error = "expected a curve (a list of keys), got " + fields::Describe(in);
              return false;
            }
            // Keys gather in a local list, so a bad key leaves the target curve unchanged.
            std::vector<Keyframe> keys;
            for (const auto& k : in) {
              Keyframe key;
              if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
                // A key of two numbers gets zero tangents, so the curve is flat at it and eases
                // between such keys instead of running straight.
                float v[4] = {0, 0, 0, 0};
                if (!fields::ReadFloats(k, v, static_cast<int>(k.size()), error)) return false;
                key = {v[0], v[1], v[2], v[3]};
              } else if (k.is_object() && k.contains("time") && k.contains("value") &&
                         k["time"].is_number() && k["value"].is_number()) {
                key.time = k["time"].get<float>();
                key.value = k["value"].get<float>();
                key.inTangent = k.value("in", 0.0f);
                key.outTangent = k.value("out", 0.0f);
              } else {
                error = "expected a key [time, value(, in, out)], got " + fields::Describe(k);
                return false;
              }
              keys.push_back(key);
            }
            curve = AnimationCurve(std::move(keys));
            return true;
          }};
}

}  // namespace engine
