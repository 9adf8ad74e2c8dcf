#include "game/items/splash_object_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/random.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

using testkit::ExpectVec;

// The first seed whose first three integer draws in [-1, 1) are exactly `want`.
uint64_t SeedForSpinDraw(const Vector3& want) {
  for (uint64_t seed = 1;; ++seed) {
    engine::Rng rng(seed);
    Vector3 got;
    for (int i = 0; i < 3; ++i)
      got[i] = static_cast<float>(rng.Range(-1, 1));
    if (got == want) return seed;
  }
}

class HelperTest : public testkit::WorldTest {
 protected:
  // An item at the root with a mover and a helper (fields set before creation by `setup`).
  template <class F>
  SplashObjectHelper* MakeItem(F setup) {
    item = MakeInactive("item");
    mover = item->AddComponent<SplashObjectMovemenet>();
    auto* helper = item->AddComponent<SplashObjectHelper>();
    helper->splashObjectMovemenet = mover;
    setup(*helper);
    item->SetActive(true);
    return helper;
  }
  SplashObjectHelper* MakeItem() {
    return MakeItem([](SplashObjectHelper&) {});
  }

  GameObject* item = nullptr;
  SplashObjectMovemenet* mover = nullptr;
  GameObject* origin = Make("origin");
};

TEST_F(HelperTest, CreationSubscribesAndResetsOnlyWhenAutomatic) {
  SplashObjectHelper* manual = MakeItem();
  EXPECT_EQ(mover->ObjectHelperAction.Count(), 1);
  EXPECT_EQ(manual->HelperAction.Count(), 0);

  SplashObjectHelper* automatic = MakeItem([](SplashObjectHelper& h) {
    h.isAutomaticAddAction = true;
    h.pathPercentageCurve = engine::AnimationCurve::Constant(0, 1, 0.25f);
  });
  EXPECT_EQ(automatic->HelperAction.Count(), 3);  // scale, spin, height
  EXPECT_FLOAT_EQ(mover->pathPercentageCurve.Evaluate(0), 0.25f);
}

// Each flight resets the effects; the listener room made at creation (in a made item and in an
// instance of a template alike) holds all three, so a reset never grows it.
TEST_F(HelperTest, EveryResetReusesTheRoomMadeAtCreation) {
  SplashObjectHelper* made = MakeItem();
  engine::GameObject* templ = world().CreateTemplate("flier");
  auto* templMover = templ->AddComponent<SplashObjectMovemenet>();
  templ->AddComponent<SplashObjectHelper>()->splashObjectMovemenet = templMover;
  auto* copy = world().Instantiate(*templ)->GetComponent<SplashObjectHelper>();
  ASSERT_NE(copy, nullptr);
  for (SplashObjectHelper* helper : {made, copy}) {
    const size_t room = helper->HelperAction.Capacity();
    EXPECT_GE(room, 3u);
    for (int flight = 0; flight < 4; ++flight) {
      helper->ChangeAutomaticAdding(false, true, true, true);
      EXPECT_EQ(helper->HelperAction.Count(), 3);
    }
    EXPECT_EQ(helper->HelperAction.Capacity(), room);
  }
}

TEST_F(HelperTest, FlightEffectsFollowThePathFractionAndStopWhenCleared) {
  SplashObjectHelper* helper = MakeItem([](SplashObjectHelper& h) {
    h.scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 3);
    h.heightCurve = engine::AnimationCurve::Linear(0, 0, 1, 8);
  });
  Step();
  helper->ChangeAutomaticAdding(false, true, false, false);  // scale only, as a flight starts
  EXPECT_FALSE(helper->isAutomaticAddAction);
  EXPECT_EQ(helper->HelperAction.Count(), 1);
  mover->StartData([] {}, origin->transform(), Vector3{4, 0, 0}, 0, 0.5f);
  Steps(3, 0.125f);  // last fraction 0.5
  ExpectVec(item->transform().localScale(), {2, 2, 2});
  ExpectVec(item->transform().position(), {2, 0, 0});  // height effect off

  helper->ChangeAutomaticAdding(false, false, false, false);
  EXPECT_EQ(helper->HelperAction.Count(), 0);
  Step(0.125f);
  ExpectVec(item->transform().localScale(), {2, 2, 2});  // the last scale stays

  helper->ChangeAutomaticAdding(false, false, false, true);  // height only
  mover->StartData([] {}, origin->transform(), Vector3{4, 0, 0}, 0, 0.5f);
  Steps(2, 0.125f);  // fraction 0.25: the height effect overrides the arc's y
  ExpectVec(item->transform().localPosition(), {1, 2, 0});
}

TEST_F(HelperTest, SpinAxisIsTheNormalisedDrawAndAZeroDrawTurnsNothing) {
  struct Case {
    Vector3 draw;
    Vector3 axis;
  };
  const float s = 1 / std::sqrt(2.0f);
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}}, {{-1, 0, 0}, {-1, 0, 0}}, {{0, -1, -1}, {0, -s, -s}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.draw.x << c.draw.y << c.draw.z);
    SplashObjectHelper* helper = MakeItem([](SplashObjectHelper& h) {
      h.isAddScale = false;
      h.isAddHeight = false;
    });
    engine::Random::InitState(SeedForSpinDraw(c.draw));
    helper->HelperReset();
    ExpectVec(helper->rotationDir, c.axis);
    mover->StartData([] {}, origin->transform(), Vector3{0, 0, 0}, 0, 1);
    Step(0.1f);
    // 300 degrees per second of spin about the own axes: axis × 30 degrees in this frame.
    const engine::Quaternion expected = engine::math::Euler(c.axis * 30.0f);
    EXPECT_LT(engine::math::Angle(item->transform().rotation(), expected), 0.01f);
  }
}

TEST_F(HelperTest, RandomStartRotationTurnsTheFirstChild) {
  SplashObjectHelper* helper = MakeItem([](SplashObjectHelper& h) {
    h.isRandomStartRotation = true;
    h.isAddRotate = false;
  });
  GameObject* child = Make("model", item);
  helper->HelperReset();
  EXPECT_GT(engine::math::Angle(child->transform().localRotation(), engine::math::kIdentity), 0);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(HelperTest, MissingChildToTurnIsReported) {
  SplashObjectHelper* helper = MakeItem([](SplashObjectHelper& h) {
    h.isRandomStartRotation = true;
    h.splashObjectMovemenet = nullptr;
  });
  helper->HelperReset();
  EXPECT_TRUE(log().Contains(
      engine::LogLevel::Error,
      "SplashObjectHelper: item: isRandomStartRotation needs a child object to turn"));
  EXPECT_EQ(helper->HelperAction.Count(), 3);
}

}  // namespace
