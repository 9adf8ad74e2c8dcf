#pragma once
// BezierClass: one point of a smooth Bézier path with its two handles.
#include <array>

#include "engine/math/math.h"

class BezierClass {
 public:
  /// Index 0: the back handle; 1: the point itself; 2: the forward handle.
  std::array<engine::Vector3, 3> points{};

  /// Three zero vectors.
  BezierClass() = default;
  BezierClass(const engine::Vector3& point, const engine::Vector3& backHandler,
              const engine::Vector3& forwardHandler)
      : points{backHandler, point, forwardHandler} {}
};
