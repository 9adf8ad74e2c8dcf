/*
 * Checks a pool of splash effects that fly a quadratic arc between two transforms. CreatSplash
 * reuses a finished copy from the manager's stack or, when that is empty, makes one from the
 * template; the copy moves itself each frame, then hides and goes back on the stack. The fixture
 * pins the random ranges to single values, so positions can be worked out by hand. Each flight
 * lasts 0.5 s unless a test changes it on the template, and a step of 0.125 s advances it by a
 * quarter.
 */
#include "game/items/splash_manager.h"

#include <gtest/gtest.h>

#include "game/items/splash_solo.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

using testkit::ExpectVec;

class SplashPoolTest : public testkit::WorldTest {
 protected:
  SplashPoolTest() {
    GameObject* tmpl = world().CreateTemplate("splash");
    solo = tmpl->AddComponent<SplashSolo>();
    // Fixed draws: 0.5 s, control point height 3, no sideways offset.
    solo->durationRange = {0.5f, 0.5f};
    solo->heightRange = {3, 3};
    solo->crossAmount = 0;
    solo->scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 2);
    // Differs from the curve's first value, so a copy that merely kept the template's scale would
    // fail the check for scale 1.
    tmpl->transform().SetLocalScale({5, 5, 5});

    // Kept inactive until the template and both dummies are assigned.
    GameObject* managerObject = MakeInactive("splashes");
    manager = managerObject->AddComponent<SplashManager>();
    manager->splashSolo = solo;
    manager->dummyStart = Make("dummyStart");
    manager->dummyEnd = Make("dummyEnd");
    managerObject->SetActive(true);
    start = Make("start");
    end = Make("end");
    end->transform().SetPosition({2, 0, 0});
  }

  SplashSolo* solo = nullptr;
  SplashManager* manager = nullptr;
  GameObject* start = nullptr;
  GameObject* end = nullptr;
};

TEST_F(SplashPoolTest, DummiesAreHiddenBeforeTheFirstFrame) {
  EXPECT_TRUE(manager->dummyStart->activeSelf());
  Step();
  EXPECT_FALSE(manager->dummyStart->activeSelf());
  EXPECT_FALSE(manager->dummyEnd->activeSelf());
}

TEST_F(SplashPoolTest, SetDataShowsTheEffectAtItsStartAtOnce) {
  Step();
  start->transform().SetPosition({1, 1, 1});
  // No step follows before the checks, so the call itself must place, scale and show the copy.
  SplashSolo* s = manager->CreatSplash(start->transform(), end->transform());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject().Name(), "choice_1");
  EXPECT_EQ(s->transform().parent(), &manager->transform());
  ExpectVec(s->transform().localScale(), {1, 1, 1});
  EXPECT_TRUE(s->gameObject().activeSelf());
  ExpectVec(s->transform().position(), {1, 1, 1});
  EXPECT_EQ(s->splashManager.Get(), manager);
  EXPECT_TRUE(manager->splash_stack.empty());
}

TEST_F(SplashPoolTest, FlightIsUnclampedThenReturnsToThePool) {
  Step(0.125f);  // time 0.125
  SplashSolo* s = manager->CreatSplash(start->transform(), end->transform());
  ASSERT_NE(s, nullptr);
  // Direction +x: the side is (+x) × up = (0, 0, 1).
  EXPECT_TRUE(log().Contains(engine::LogLevel::Info, "cross: (0.00, 0.00, 1.00)"));
  // The middle of (0, 0, 0) and (2, 0, 0), raised by 3.
  ExpectVec(s->point_mid, {1, 3, 0});

  Step(0.125f);  // t = 0.25
  // 0.375 of the control point (1, 3, 0) plus 0.0625 of the end (2, 0, 0).
  ExpectVec(s->transform().position(), {0.5f, 1.125f, 0});
  ExpectVec(s->transform().localScale(), {1.25f, 1.25f, 1.25f});
  end->transform().SetPosition({2, 0, 4});  // the ends are read every frame
  Step(0.125f);                             // t = 0.5
  // Only the end moves: z is 0.25 * 4 = 1. A control point recomputed from the new end would give
  // 2.
  ExpectVec(s->transform().position(), {1, 1.5f, 1});
  end->transform().SetPosition({2, 0, 0});
  Step(0.125f);  // t = 0.75
  Step(0.125f);  // t = 1: at the end, still shown
  ExpectVec(s->transform().position(), {2, 0, 0});
  EXPECT_TRUE(s->gameObject().activeSelf());
  Step(0.125f);  // t = 1.25: placed past the end, then hidden and pooled
  // The weights are -0.625 for the control point and 1.5625 for the end: x = -0.625 + 3.125, y =
  // -1.875. The flight ends only once t exceeds 1.
  ExpectVec(s->transform().position(), {2.5f, -1.875f, 0});
  EXPECT_FALSE(s->gameObject().activeSelf());
  ASSERT_EQ(manager->splash_stack.size(), 1u);

  // The pooled copy is reused rather than a new one made.
  SplashSolo* again = manager->CreatSplash(end->transform(), start->transform());
  EXPECT_EQ(again, s);
  EXPECT_EQ(manager->transform().childCount(), 1);
  EXPECT_TRUE(again->gameObject().activeSelf());
}

TEST_F(SplashPoolTest, EachNewCopyIsNamedByItsParentsChildCount) {
  Step();
  SplashSolo* a = manager->CreatSplash(start->transform(), end->transform());
  // The first copy is still in flight and the stack is empty, so a second one has to be made.
  SplashSolo* b = manager->CreatSplash(start->transform(), end->transform());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->gameObject().Name(), "choice_2");
}

TEST_F(SplashPoolTest, ZeroDurationEndsOnTheFirstFrameAtTheEnd) {
  solo->durationRange = {0, 0};
  Step();
  SplashSolo* s = manager->CreatSplash(start->transform(), end->transform());
  Step();
  // Zero duration counts as t = 1, and the copy is hidden in that same frame instead of staying
  // visible for one more.
  ExpectVec(s->transform().position(), {2, 0, 0});
  EXPECT_FALSE(s->gameObject().activeSelf());
}

TEST_F(SplashPoolTest, MissingEndsAreReportedMissingTemplateMakesNothing) {
  Step();
  SplashSolo* s = manager->CreatSplash(start->transform(), end->transform());
  world().DestroyImmediate(end);
  Step();
  EXPECT_FALSE(s->gameObject().activeSelf());
  // A broken flight still returns its copy to the pool, so it is not lost for reuse.
  EXPECT_EQ(manager->splash_stack.size(), 1u);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "SplashSolo: choice_1: point_start or point_end is missing; the "
                             "flight stops"));

  // Emptied first, because a pooled copy could be handed out without needing the template.
  manager->splash_stack.clear();
  manager->splashSolo = nullptr;
  EXPECT_EQ(manager->CreatSplash(start->transform(), start->transform()), nullptr);
}

}  // namespace
