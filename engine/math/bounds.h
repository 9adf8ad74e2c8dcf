#pragma once
#include "engine/math/math.h"

namespace engine {

/// An axis-aligned box.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) {
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  /// The box around this one after transforming it by `m`.
  Bounds Transformed(const Matrix4& m) const;
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine
