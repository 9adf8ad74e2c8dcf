/*
 * Checks what the player's vehicle shows: the sign for a full pile, the cash counter and the
 * scrolling tracks. Each test builds its own rig and drives it through the pile, the manager or
 * the car. The signs react within the call that changes the pile or adds cash, while hiding the
 * counter and scrolling the tracks need time, which passes only through Step and Steps. The
 * counter's count and its hide task belong together: each new item restarts the task, and the end
 * of the burst sets the count back to 0.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/math/math.h"
#include "tests/game/vehicle/player_rig.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using playertest::kCapacity;
using playertest::PlayerTest;
using playertest::Rig;
namespace math = engine::math;

bool Near(const Vector2& a, const Vector2& b, float tolerance = 1e-4f) {
  // The tolerance applies to each component separately, not to the length of the difference.
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// Same rotation, whatever Euler triple names it.
bool SameRotation(const Vector3& eulerA, const Vector3& eulerB) {
  // Compared as rotations because different triples can mean the same turn, for example a heading
  // of -75 and one of 285.
  return math::Angle(math::Euler(eulerA), math::Euler(eulerB)) < 0.01f;
}

// ---------------------------------------------------------------------------------------------
// Full sign

TEST_F(PlayerTest, FullSignShowsAtOnceWhenThePileFillsAndHidesWhenOneIsTaken) {
  Rig r = MakeRig();
  engine::GameObject& sign = r.fullSign->gameObject();
  EXPECT_FALSE(sign.activeSelf()) << "hidden by StartAction";
  for (int i = 0; i < kCapacity - 1; ++i) {
    ASSERT_TRUE(r.pile->AddToStack(Item("brick")));
    EXPECT_FALSE(sign.activeSelf()) << "room left after " << i + 1;
  }
  ASSERT_TRUE(r.pile->AddToStack(Item("brick")));
  EXPECT_TRUE(sign.activeSelf()) << "full: shown in the same call";
  // GetLastItem takes the item off the pile as well as returning it, and the sign must go in that
  // same call, without a step.
  ASSERT_NE(r.pile->GetLastItem(), nullptr);
  EXPECT_FALSE(sign.activeSelf()) << "one taken";
}

TEST_F(PlayerTest, IndicatorsKeepTheirStartRotationPlusCameraOffset) {
  Rig r = MakeRig("Vehicle", 30);  // heading 30 degrees: the indicators start turned with it
  // The 30 is the rig's start heading; the 40 is what the camera offset adds.
  const Vector3 expected{40, 30, 0};
  EXPECT_TRUE(SameRotation(r.fullSign->startRotation, expected))
      << math::ToString(r.fullSign->startRotation);
  EXPECT_TRUE(SameRotation(r.cashSign->startRotation, expected))
      << math::ToString(r.cashSign->startRotation);

  Step(0.02f);
  // Turned while both signs are hidden, so they have to restore their rotation at the moment they
  // are shown; no step runs before the checks.
  r.root->transform().SetEulerAngles({0, 120, 0});  // the vehicle turns
  for (int i = 0; i < kCapacity; ++i)
    ASSERT_TRUE(r.pile->AddToStack(Item("log")));
  EXPECT_TRUE(SameRotation(r.fullSign->transform().eulerAngles(), expected)) << "on showing";
  r.manager->AddCash();
  EXPECT_TRUE(SameRotation(r.cashSign->transform().eulerAngles(), expected)) << "on showing";

  // This time the signs are already visible, so only their per-frame update can undo the turn.
  r.root->transform().SetEulerAngles({0, -75, 0});
  Step(0.02f);
  EXPECT_TRUE(SameRotation(r.fullSign->transform().eulerAngles(), expected)) << "after updates";
  EXPECT_TRUE(SameRotation(r.cashSign->transform().eulerAngles(), expected)) << "after updates";
}

TEST_F(PlayerTest, IndicatorStartedWithoutAManagerIsReported) {
  engine::GameObject* go = Make("Stray");
  auto* sign = go->AddComponent<CanvasControl_FullCapacity>();
  sign->StartAction();
  EXPECT_TRUE(log().Contains(
      "player: CanvasControl_FullCapacity on 'Stray' was started without a live PlayerManager"));
  EXPECT_FALSE(go->activeSelf()) << "hidden all the same";
  // Without a manager the start rotation stays at zero, with no camera offset in it.
  EXPECT_TRUE(SameRotation(sign->startRotation, {0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Cash counter

TEST_F(PlayerTest, CashBurstCountsUpAndHidesAfterTheLastItem) {
  Rig r = MakeRig();
  engine::GameObject& sign = r.cashSign->gameObject();
  EXPECT_FALSE(sign.activeSelf());
  Step(0.1f);

  r.manager->AddCash();
  EXPECT_EQ(r.cashText->text, "+1");
  EXPECT_TRUE(sign.activeSelf());
  EXPECT_TRUE(r.cashAnim->isPlaying());
  Step(0.1f);
  EXPECT_NEAR(r.cashAnim->time(), 0.1f, 1e-4f) << "bouncing";
  Steps(9, 0.1f);  // 1 s later
  // At 1 s the bounce has ended but the sign is still up, so the two run for different times.
  ASSERT_TRUE(sign.activeSelf());
  EXPECT_FALSE(r.cashAnim->isPlaying()) << "the bounce is over";

  r.manager->AddCash();
  EXPECT_EQ(r.cashText->text, "+2");
  EXPECT_EQ(r.cashAnim->time(), 0) << "rewound";
  EXPECT_TRUE(r.cashAnim->isPlaying());
  Steps(6, 0.1f);  // 1.6 s after the first item
  EXPECT_TRUE(sign.activeSelf()) << "the first item's hide task was stopped";
  // Together with the check two steps later this places the hide between 1.4 s and 1.6 s after the
  // last item.
  Steps(8, 0.1f);  // 1.4 s after the second
  EXPECT_TRUE(sign.activeSelf());
  EXPECT_EQ(r.cashSign->cashCount, 2);
  Steps(2, 0.1f);  // 1.6 s after the second
  EXPECT_FALSE(sign.activeSelf());
  // The reset goes with the hiding; without it the next burst would carry on at "+3".
  EXPECT_EQ(r.cashSign->cashCount, 0);
  EXPECT_FALSE(r.cashSign->IsTaskRunning(r.cashSign->deactivationTask));

  r.manager->AddCash();
  EXPECT_EQ(r.cashText->text, "+1") << "a new burst";
  EXPECT_TRUE(sign.activeSelf());
  Steps(16, 0.1f);
  EXPECT_FALSE(sign.activeSelf());
  EXPECT_TRUE(log().Lines().empty()) << (log().Lines().empty() ? "" : log().Lines()[0].text);
}

TEST_F(PlayerTest, CashBurstEndsWhenTheVehicleIsSwitchedOff) {
  Rig r = MakeRig();
  Step(0.1f);
  r.manager->AddCash();
  r.manager->AddCash();
  r.root->SetActive(false);  // mid-burst: the hide task stops with the vehicle
  // The stopped task can no longer reset the count, so switching off has to do it.
  EXPECT_EQ(r.cashSign->cashCount, 0);
  r.manager->AddCash();  // cash while the vehicle is off shows nothing and counts nothing
  EXPECT_EQ(r.cashSign->cashCount, 0);
  EXPECT_FALSE(r.cashSign->gameObject().activeSelf());

  r.root->SetActive(true);
  Step(0.1f);
  EXPECT_FALSE(r.cashSign->gameObject().activeSelf()) << "no stale counter shows up";
  r.manager->AddCash();
  EXPECT_EQ(r.cashText->text, "+1") << "a new burst";
  Steps(16, 0.1f);
  EXPECT_FALSE(r.cashSign->gameObject().activeSelf());
}

TEST_F(PlayerTest, AtMostOneHideTaskRuns) {
  Rig r = MakeRig();
  Step(0.1f);
  // Five items without a step between them: each call must stop the task of the one before, or
  // five would be waiting to hide the sign.
  for (int i = 0; i < 5; ++i)
    r.manager->AddCash();
  EXPECT_EQ(r.cashText->text, "+5");
  EXPECT_EQ(world().tasks().Count(), 1u);
  Step(0.1f);
  // Makes sure the bounce has moved on, since otherwise the check for a rewind to 0 would prove
  // nothing.
  ASSERT_GT(r.cashAnim->time(), 0);
  r.manager->AddCash();
  EXPECT_EQ(r.cashAnim->time(), 0) << "rewound mid-bounce";
  EXPECT_TRUE(r.cashAnim->isPlaying());
  EXPECT_EQ(world().tasks().Count(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Tracks

TEST_F(PlayerTest, TracksScrollAtTheIdleSpeedAtRest) {
  Rig r = MakeRig();
  // Remembered so that the last check can tell whether scrolling replaced the shared material,
  // which other renderers may use too.
  const engine::Material* shared = r.trackRenderer->sharedMaterial.Get();
  Step(0.1f);
  EXPECT_FLOAT_EQ(r.car->CurrentSpeed(), 0);
  EXPECT_TRUE(Near(r.tracks->targetSpeed, r.tracks->offsetSpeed_idle));
  EXPECT_TRUE(Near(r.trackRenderer->material()->mainTextureOffset(), {0.25f, 0.05f}))
      << "start offset plus one frame at idle";
  Steps(9, 0.1f);
  // Ten frames at the idle speed: 10 × 0.1 s × 0.5 = 0.5 in y, while x keeps its start offset.
  EXPECT_TRUE(Near(r.trackRenderer->material()->mainTextureOffset(), {0.25f, 0.5f}))
      << math::ToString(r.trackRenderer->material()->mainTextureOffset());
  EXPECT_EQ(r.trackRenderer->sharedMaterial.Get(), shared) << "the renderer's own copy scrolls";
}

TEST_F(PlayerTest, TracksScrollFasterWithTheVehiclesSpeed) {
  // Short frames, so the throttle ramp passes through the partial range (under 0.05 a frame).
  constexpr float kFrame = 0.01f;
  Rig r = MakeRig();
  Step(kFrame);
  r.car->input_MoveAmount = 1;  // as a full drag ahead would set it
  bool sawPartial = false;
  for (int i = 0; i < 30; ++i) {
    Step(kFrame);
    // The speed at which the tracks reach their full rate is 0.05. A speed of 0.02, for example,
    // gives a share of 0.4 and a scroll speed of 0.5 + 2.5 × 0.4 = 1.5.
    const float share = std::clamp(r.car->CurrentSpeed() / 0.05f, 0.0f, 1.0f);
    // Without this flag the loop would also pass if the speed jumped straight from 0 to the full
    // share and the blend were never tested.
    sawPartial = sawPartial || (share > 0 && share < 1);
    const Vector2 expected = r.tracks->offsetSpeed_idle +
                             (r.tracks->offsetSpeed_move - r.tracks->offsetSpeed_idle) * share;
    ASSERT_TRUE(Near(r.tracks->targetSpeed, expected)) << "frame " << i;
  }
  EXPECT_TRUE(sawPartial) << "the ramp passes through the range";
  ASSERT_GE(r.car->CurrentSpeed(), 0.05f);
  EXPECT_TRUE(Near(r.tracks->targetSpeed, r.tracks->offsetSpeed_move));
  const Vector2 before = r.trackRenderer->material()->mainTextureOffset();
  Step(kFrame);
  // The difference leaves out what was scrolled before: one frame at full rate adds 3 × 0.01 =
  // 0.03.
  EXPECT_TRUE(Near(r.trackRenderer->material()->mainTextureOffset() - before, {0, 3 * kFrame}));
}

TEST_F(PlayerTest, ChangeSpeedBlendsBetweenIdleAndMoving) {
  Rig r = MakeRig();
  struct Case {
    float percentage;
    Vector2 expected;
  };
  // Shares below 0 and above 1 are held to the idle and moving speeds; 0.4 lies between them at
  // 0.5 + 0.4 × 2.5 = 1.5.
  const Case cases[] = {
      {-1, {0, 0.5f}}, {0, {0, 0.5f}}, {0.4f, {0, 1.5f}}, {1, {0, 3}}, {7, {0, 3}}};
  for (const Case& c : cases) {
    r.tracks->ChangeSpeed(c.percentage);
    EXPECT_TRUE(Near(r.tracks->targetSpeed, c.expected)) << c.percentage;
  }
  // The bool overload runs the other way from the percentage: true selects the idle speed, whereas
  // a share of 1 selects the moving one. The argument's type decides which is called.
  r.tracks->ChangeSpeed(true);
  EXPECT_TRUE(Near(r.tracks->targetSpeed, {0, 0.5f}));
  r.tracks->ChangeSpeed(false);
  EXPECT_TRUE(Near(r.tracks->targetSpeed, {0, 3}));
}

TEST_F(PlayerTest, TracksWithoutARendererScrollNothingAndBreakNothing) {
  engine::GameObject* go = MakeInactive("Lonely");
  // Nothing is assigned to the component, so waking and updating must cope with the empty
  // references, and without logging a line.
  go->AddComponent<TextureManager>();
  go->SetActive(true);
  Steps(3, 0.02f);
  EXPECT_TRUE(log().Texts().empty()) << ::testing::PrintToString(log().Texts());
}

}  // namespace
