/*
 * Pins down the numeric rules of the math and random helpers, mainly where they have a threshold,
 * a clamp or a fixed order. Vectors and rotations are compared with the tolerant Equal or by the
 * angle between them, and exact equality is kept for results that must match to the bit. Angles
 * are in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/math/math.h"
#include "engine/math/random.h"

using namespace engine;
using namespace engine::math;

namespace {

// A length of 0.00001 still counts as zero, while 0.00002 is scaled up to a unit vector.
TEST(MathRules, NormaliseZeroesAtOrBelowTheThreshold) {
  EXPECT_EQ(Normalize(Vector3{0.00001f, 0, 0}), kZero);
  EXPECT_EQ(Normalize(Vector3{0, 0, 0}), kZero);
  EXPECT_TRUE(Equal(Normalize(Vector3{0.00002f, 0, 0}), {1, 0, 0}));
}

TEST(MathRules, EqualityUsesSquaredDifference) {
  EXPECT_TRUE(Equal(Vector3{0, 0, 0}, Vector3{0.000009f, 0, 0}));  // 8.1e-11
  EXPECT_FALSE(Equal(Vector3{0, 0, 0}, Vector3{0.00002f, 0, 0}));  // 4e-10
}

TEST(MathRules, AngleAndItsZeroRule) {
  EXPECT_FLOAT_EQ(Angle(Vector3{0, 0, 1}, Vector3{1, 0, 0}), 90.0f);
  EXPECT_FLOAT_EQ(Angle(Vector3{0, 0, 1}, Vector3{0, 0, -1}), 180.0f);
  EXPECT_EQ(Angle(Vector3{0, 0, 0}, Vector3{1, 0, 0}), 0.0f);
  EXPECT_EQ(Angle(Vector3{1e-8f, 0, 0}, Vector3{1e-8f, 0, 0}), 0.0f);  // product below 1e-15
}

TEST(MathRules, CrossAsWritten) {
  EXPECT_EQ(Cross({0, 0, 1}, {1, 0, 0}), (Vector3{0, 1, 0}));
  // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  EXPECT_EQ(Cross({1, 2, 3}, {4, 5, 6}), (Vector3{-3, 6, -3}));
}

TEST(MathRules, LerpClampsAndRoundingConvertsToInt) {
  // The factor is held to 0..1, so 1.5 gives the end value and does not run on to 15.
  EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_EQ(Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_EQ(CeilToInt(1.1f), 2);
  EXPECT_EQ(CeilToInt(-1.1f), -1);
  EXPECT_EQ(FloorToInt(-1.1f), -2);
  EXPECT_EQ(FloorToInt(2.9f), 2);
}

TEST(MathRules, EulerAppliesZThenXThenY) {
  // Rotating (0, 1, 0) by z=90 gives (−1, 0, 0); then x leaves it; then y=90 takes −x to +z.
  Quaternion q = Euler(30, 90, 90);
  Vector3 v = q * Vector3{0, 1, 0};
  Quaternion manual = AngleAxis(90, kUp) * AngleAxis(30, kRight) * AngleAxis(90, kForward);
  EXPECT_TRUE(Equal(v, manual * Vector3{0, 1, 0}));
  EXPECT_TRUE(Equal(Euler(0, 90, 0) * kForward, kRight));
}

TEST(MathRules, EulerRoundTrips) {
  const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 0, 300}};
  for (const Vector3& e : cases) {
    Vector3 back = ToEuler(Euler(e));
    Quaternion a = Euler(e), b = Euler(back);
    // Compares rotations, not the angles themselves, because different Euler triples can describe
    // the same rotation.
    EXPECT_LT(Angle(a, b), 0.01f) << ToString(e) << " -> " << ToString(back);
    EXPECT_GE(back.x, 0.0f);
    EXPECT_LT(back.y, 360.0f);
  }
}

TEST(MathRules, LookRotationAndRotateTowards) {
  Quaternion q = LookRotation({1, 0, 0}, kUp);
  EXPECT_TRUE(Equal(q * kForward, {1, 0, 0}));
  EXPECT_TRUE(Equal(q * kUp, {0, 1, 0}));
  EXPECT_EQ(LookRotation(kZero), kIdentity);
  // The third argument is the largest turn allowed, so only 30 of the 90 degrees are covered.
  Quaternion r = RotateTowards(kIdentity, Euler(0, 90, 0), 30);
  EXPECT_NEAR(Angle(kIdentity, r), 30.0f, 0.01f);
  EXPECT_TRUE(Equal(MoveTowards(Vector3{0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
  EXPECT_TRUE(Equal(ProjectOnPlane({1, 1, 1}, kUp), {1, 0, 1}));
}

TEST(RandomRules, RangesAndSeeding) {
  Rng rng(7);
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i)
    ints.insert(rng.Range(-1, 1));
  EXPECT_EQ(ints, (std::set<int>{-1, 0}));  // upper bound excluded
  // An empty range returns its lower bound.
  EXPECT_EQ(rng.Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    float v = rng.Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    // The float range may reach its upper bound, unlike the integer one.
    ASSERT_LE(v, 3.0f);
  }
  EXPECT_EQ(Rng::UnitFromBits(0u), 0.0f);  // both ends are reachable
  EXPECT_EQ(Rng::UnitFromBits(0xffffffffu), 1.0f);
  // Equal seeds must give equal sequences, so seeded runs can be repeated.
  Rng a(42), b(42);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(a.NextU32(), b.NextU32());
  Quaternion q = a.Rotation();
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
}

}  // namespace
