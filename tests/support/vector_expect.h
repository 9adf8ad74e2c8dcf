#pragma once
// Tolerant comparisons of vectors and rotations for tests.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"

namespace testkit {

inline ::testing::AssertionResult Near(const engine::Vector3& actual,
                                       const engine::Vector3& expected, float tolerance = 1e-4f) {
  const engine::Vector3 d = actual - expected;
  if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << engine::math::ToString(actual) << ", expected "
                                       << engine::math::ToString(expected);
}

/// Same rotation (q and −q alike), within a hundredth of a degree.
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual,
                                               const engine::Quaternion& expected) {
  const float angle = engine::math::Angle(actual, expected);
  if (angle < 0.01f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

/// Each component within `tolerance`.
inline void ExpectVec(const engine::Vector3& actual, const engine::Vector3& expected,
                      float tolerance = 1e-4f) {
  EXPECT_TRUE(Near(actual, expected, tolerance));
}

}  // namespace testkit
