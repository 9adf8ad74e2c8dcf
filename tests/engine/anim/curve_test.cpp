#include <gtest/gtest.h>

#include "engine/anim/animation_curve.h"

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

TEST(AnimationCurve, EmptyAndSingleKey) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  EXPECT_EQ(AnimationCurve({{1, 7, 3, 3}}).Evaluate(-5.0f), 7.0f);
  EXPECT_EQ(AnimationCurve({{1, 7, 3, 3}}).Evaluate(5.0f), 7.0f);
}

TEST(AnimationCurve, HermiteAgainstHandComputedValues) {
  // Keys (0, 0, out 0) and (1, 1, in 0): smoothstep, 3s² − 2s³.
  AnimationCurve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  // Keys (0, 0, out 2) and (2, 1, in −1), at t = 0.5: s = 0.25, dt = 2:
  // h00·0 + h10·2·2 + h01·1 + h11·2·(−1) with h10 = 0.140625, h01 = 0.15625, h11 = −0.046875.
  AnimationCurve bent({{0, 0, 0, 2}, {2, 1, -1, 0}});
  EXPECT_NEAR(bent.Evaluate(0.5f), 0.140625f * 4 + 0.15625f + 0.09375f, 1e-6f);
}

TEST(AnimationCurve, ClampedOutsideAndHelpers) {
  AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(line.Evaluate(0.3f), 0.3f);
  EXPECT_EQ(line.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(line.Evaluate(2.0f), 1.0f);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 4).Evaluate(0.7f), 4.0f);
  AnimationCurve stepped({{0, 1, 0, INFINITY}, {1, 2, INFINITY, 0}});
  EXPECT_EQ(stepped.Evaluate(0.9f), 1.0f);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
  AnimationCurve c;
  c.AddKey(1, 1);
  c.AddKey(0, 0);
  EXPECT_EQ(c.keys().front().time, 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);  // zero tangents: smoothstep at the middle
}

}  // namespace
