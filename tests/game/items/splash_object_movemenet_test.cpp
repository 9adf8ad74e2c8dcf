/*
 * Flies an object along a quadratic arc in steps of known length and compares each placement with
 * a worked position. StartData fixes the start point, the end (a point or a transform to follow),
 * the height, the duration and the end action. Each frame places the object for the time elapsed
 * so far, reports the path fraction to listeners, and only then advances the time; once the
 * duration is reached, the end action runs in that same frame. A timed flight therefore finishes
 * one step short of its end, and bringing the object exactly there is left to the end action.
 */
#include "game/items/splash_object_movemenet.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

using testkit::ExpectVec;

class MoverTest : public testkit::WorldTest {
 protected:
  MoverTest() {
    item = Make("item");
    mover = item->AddComponent<SplashObjectMovemenet>();
    origin = Make("origin");
    Step();  // past the mover's first frame: idle
  }

  // Runs frames of `dt`, recording the item's position after each.
  std::vector<Vector3> Fly(int frames, float dt) {
    std::vector<Vector3> placed;
    for (int i = 0; i < frames; ++i) {
      // Counted before the step, so an end action running inside Step records the number of the
      // frame it runs in.
      ++frame;
      Step(dt);
      placed.push_back(item->transform().position());
    }
    return placed;
  }

  GameObject* item = nullptr;
  SplashObjectMovemenet* mover = nullptr;
  GameObject* origin = nullptr;
  // Only Fly advances this count, so a test that compares end frames must step through Fly.
  int frame = 0;
};

TEST_F(MoverTest, KeylessCurveBecomesLinearAndAnUnstartedMoverStaysIdle) {
  // The two keys form the straight line from (0, 0) to (1, 1), so time and path fraction are equal
  // by default.
  EXPECT_EQ(mover->pathPercentageCurve.length(), 2);
  EXPECT_FLOAT_EQ(mover->pathPercentageCurve.Evaluate(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(mover->pathPercentageCurve.Evaluate(1), 1);
  EXPECT_FALSE(mover->enabled());
  item->transform().SetPosition({5, 5, 5});
  Steps(3);
  ExpectVec(item->transform().position(), {5, 5, 5});

  // A designer curve is kept.
  GameObject* other = MakeInactive("other");
  auto* m = other->AddComponent<SplashObjectMovemenet>();
  m->pathPercentageCurve = engine::AnimationCurve::Constant(0, 1, 0.5f);
  // Activation is when a keyless curve gets its default, so the designer curve has to be in place
  // before this.
  other->SetActive(true);
  EXPECT_FLOAT_EQ(m->pathPercentageCurve.Evaluate(0), 0.5f);
}

TEST_F(MoverTest, FourStepFlightPlacesByTheCurveAndEndsAfterTheFourthPlacement) {
  // Start (0,0,0), end (4,0,0), height 2: control point (2,2,0), so the arc at path fraction
  // f is (4f, 4f(1 - f), 0). An ease curve maps time 0.25/0.5/0.75 to 0.15625/0.5/0.84375.
  mover->ChangePathPercentageCurve(engine::AnimationCurve::EaseInOut(0, 0, 1, 1));
  std::vector<float> fractions;
  mover->ObjectHelperAction.Add([&](float f) { fractions.push_back(f); });
  int endFrame = 0;
  Vector3 placedAtEnd{};
  mover->StartData(
      [&] {
        endFrame = frame;
        placedAtEnd = item->transform().position();
      },
      origin->transform(), Vector3{4, 0, 0}, 2, 0.5f);
  EXPECT_TRUE(mover->isMoveActive);

  const std::vector<Vector3> placed = Fly(5, 0.125f);
  // Placement comes before the time advances, so the first frame shows the start point.
  ExpectVec(placed[0], {0, 0, 0});
  // At f = 0.15625, x is 4f = 0.625 and y is 0.625 * 0.84375.
  ExpectVec(placed[1], {0.625f, 0.52734375f, 0});
  ExpectVec(placed[2], {2, 1, 0});
  ExpectVec(placed[3], {3.375f, 0.52734375f, 0});
  ExpectVec(placed[4], placed[3]);  // idle after the end
  EXPECT_EQ(endFrame, 4);
  ExpectVec(placedAtEnd, placed[3]);
  // One call per placement. The values are eased path fractions, not the raw share of time.
  ASSERT_EQ(fractions.size(), 4u);
  EXPECT_NEAR(fractions[1], 0.15625f, 1e-5f);
  EXPECT_NEAR(fractions[3], 0.84375f, 1e-5f);
  EXPECT_FALSE(mover->isMoveActive);
  // The mover switches itself off at the end and costs no further frames until the next start.
  EXPECT_FALSE(mover->enabled());
}

TEST_F(MoverTest, MovingEndIsReadEveryFrame) {
  GameObject* target = Make("target");
  target->transform().SetPosition({4, 0, 0});
  Vector3 endAtEnd{}, midAtEnd{};
  int endFrame = 0;
  mover->StartData(
      [&] {
        endFrame = frame;
        endAtEnd = mover->point_end();
        midAtEnd = mover->point_midHelper();
      },
      origin->transform(), target->transform(), 3, 0.5f);
  // Passing a transform rather than a point is what makes the end a moving one.
  EXPECT_FALSE(mover->isStaticEndPoint);
  for (int k = 1; k <= 4; ++k) {
    const Vector3 end{4, 0, 2.0f * k};
    target->transform().SetPosition(end);
    const Vector3 placed = Fly(1, 0.125f)[0];
    // Control point: middle of the fixed start and the current end, raised by the height.
    const Vector3 mid = end * 0.5f + Vector3{0, 3, 0};
    // The fraction lags one step behind k, because the time advances after the placement.
    const float f = (k - 1) * 0.25f;
    // The start is the origin, so its term drops out. For k = 2, f is 0.25, the end (4, 0, 4) and
    // the control point (2, 3, 2), which places the item at (1, 1.125, 1).
    ExpectVec(placed, 2 * f * (1 - f) * mid + f * f * end);
  }
  EXPECT_EQ(endFrame, 4);
  ExpectVec(endAtEnd, {4, 0, 8});
  ExpectVec(midAtEnd, {2, 3, 4});
}

TEST_F(MoverTest, ControlPointAddsTheMidOffset) {
  mover->StartData({}, origin->transform(), Vector3{2, 0, 0}, 1, 1);
  // The arguments are full widths centred on zero: 2 allows -1 to 1, 0 pins the axis and 4 allows
  // -2 to 2.
  mover->SetRandomOffsetMid(2, 0, 4);
  const Vector3 offset = mover->midOffset;
  EXPECT_LE(std::abs(offset.x), 1.0f);
  EXPECT_EQ(offset.y, 0.0f);
  EXPECT_LE(std::abs(offset.z), 2.0f);
  EXPECT_NE(offset, Vector3(0, 0, 0));
  // (1, 1, 0) is the middle of the path raised by the height of 1.
  ExpectVec(mover->point_midHelper(), Vector3{1, 1, 0} + offset);
}

TEST_F(MoverTest, StartBeforeTheFirstFrameFliesOnTheFirstFrame) {
  GameObject* fresh = Make("fresh");
  auto* m = fresh->AddComponent<SplashObjectMovemenet>();
  bool ended = false;
  // Started before any step has run, so the first frame must not switch this mover off as idle.
  m->StartData([&] { ended = true; }, origin->transform(), Vector3{0, 0, 8}, 0, 0.25f);
  Step(0.125f);
  EXPECT_TRUE(m->enabled());  // the first-frame rule keeps a started mover on
  ExpectVec(fresh->transform().position(), {0, 0, 0});
  Step(0.125f);
  // Halfway at 0.125 of 0.25 s. This second step also uses up the duration, so the end action has
  // run.
  ExpectVec(fresh->transform().position(), {0, 0, 4});
  EXPECT_TRUE(ended);
}

TEST_F(MoverTest, NewStartDuringAFlightRestartsItAndDropsTheFirstEndAction) {
  int firstCalls = 0, secondCalls = 0;
  mover->StartData([&] { ++firstCalls; }, origin->transform(), Vector3{4, 0, 0}, 0, 0.5f);
  Fly(3, 0.125f);  // at path fraction 0.5: (2, 0, 0)
  ExpectVec(item->transform().position(), {2, 0, 0});
  // The item's own transform serves as the start. Its position is copied at once, so the start
  // stays fixed while the item moves.
  mover->StartData([&] { ++secondCalls; }, item->transform(), Vector3{2, 0, 4}, 0, 0.25f);
  ExpectVec(mover->point_start, {2, 0, 0});
  EXPECT_FLOAT_EQ(mover->time_current, 0);
  // The new flight needs two frames; the two extra ones show that its end action does not run
  // again.
  const std::vector<Vector3> placed = Fly(4, 0.125f);
  ExpectVec(placed[0], {2, 0, 0});
  ExpectVec(placed[1], {2, 0, 2});
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(secondCalls, 1);
}

TEST_F(MoverTest, ZeroDurationEndsOnTheFirstFrameAtTheEnd) {
  int calls = 0;
  mover->StartData([&] { ++calls; }, origin->transform(), Vector3{3, 1, 0}, 5, 0);
  Step(0.125f);
  // Zero duration is treated as path fraction 1, where the height of 5 no longer has any effect.
  ExpectVec(item->transform().position(), {3, 1, 0});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(mover->isMoveActive);
}

TEST_F(MoverTest, DestroyedMovingEndIsReportedOnceAndTheFlightEnds) {
  GameObject* target = Make("target");
  target->transform().SetPosition({0, 0, 4});
  int calls = 0;
  mover->StartData([&] { ++calls; }, origin->transform(), target->transform(), 0, 0.5f);
  // Places the item at fractions 0 and 0.25 while the target still exists.
  Fly(2, 0.125f);
  world().DestroyImmediate(target);
  const std::vector<Vector3> placed = Fly(2, 0.125f);
  // Height 0 makes the path straight, so fraction 0.75 of z = 4 is 3.
  ExpectVec(placed[1], {0, 0, 3});  // toward the last known end
  EXPECT_EQ(calls, 1);
  // Two frames run without the target, yet the message must appear once, not once per frame.
  EXPECT_EQ(log().Count("SplashObjectMovemenet: item: tranform_end is missing; the flight ends at "
                        "its last known end point"),
            1);
}

TEST_F(MoverTest, InstantiateCopiesTheDesignerFields) {
  GameObject* tmpl = world().CreateTemplate("tmpl");
  auto* t = tmpl->AddComponent<SplashObjectMovemenet>();
  t->handlerPerc = 0.6f;
  t->midOffset = {1, 2, 3};
  t->pathPercentageCurve = engine::AnimationCurve::Constant(0, 1, 0.5f);
  // A reference to the template's own transform, which the copy must not go on sharing.
  t->tranform_end = &tmpl->transform();
  t->isStaticEndPoint = false;
  t->midPointHeight = 4;
  t->time_max = 2;
  auto* c = world().Instantiate(*t);
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->handlerPerc, 0.6f);
  EXPECT_EQ(c->midOffset, Vector3(1, 2, 3));
  EXPECT_EQ(c->pathPercentageCurve, t->pathPercentageCurve);
  // Instantiate redirects references inside the template to the matching object in the copy.
  EXPECT_EQ(c->tranform_end.Get(), &c->transform());
  EXPECT_FALSE(c->isStaticEndPoint);
  EXPECT_FLOAT_EQ(c->midPointHeight, 4);
  EXPECT_FLOAT_EQ(c->time_max, 2);
}

}  // namespace
