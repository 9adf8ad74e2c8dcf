/*
 * Checks where FollowRig puts a camera relative to its target: the position eases toward target
 * plus offset while the view turns to the target. The rig is added to an inactive camera and
 * activated once its fields are set, so it never runs without a target.
 */
#include <gtest/gtest.h>

#include "game/shell/follow_rig.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;

class FollowRigTest : public testkit::WorldTest {};

TEST_F(FollowRigTest, EasesBehindAndAboveTheTargetAndLooksAtIt) {
  engine::GameObject* car = Make("car");
  engine::GameObject* cam = MakeInactive("camera");
  auto* rig = cam->AddComponent<FollowRig>();
  rig->target = &car->transform();
  rig->offset = {0, 8, -6};
  rig->lookOffset = {0, 0, 0};
  cam->SetActive(true);
  Step();
  // The first step already lands exactly on the offset; easing shows up only once the car moves.
  EXPECT_TRUE(engine::math::Equal(cam->transform().position(), {0, 8, -6}));
  EXPECT_LT(engine::math::Angle(cam->transform().forward(), Vector3{0, -8, 6}), 0.01f);

  car->transform().SetPosition({10, 0, 0});
  Step(0.02f);
  const float firstGap = engine::math::Distance(cam->transform().position(), {10, 8, -6});
  EXPECT_GT(firstGap, 0.5f);  // eased, not snapped
  Steps(300, 0.02f);
  EXPECT_LT(engine::math::Distance(cam->transform().position(), {10, 8, -6}), 0.01f);
}

TEST_F(FollowRigTest, FollowHeadingTurnsTheOffsetWithTheTarget) {
  engine::GameObject* car = Make("car");
  car->transform().SetRotation(engine::math::Euler(0, 90, 0));  // facing +x
  engine::GameObject* cam = MakeInactive("camera");
  auto* rig = cam->AddComponent<FollowRig>();
  rig->target = &car->transform();
  rig->offset = {0, 5, -4};
  rig->followHeading = true;
  cam->SetActive(true);
  Step();
  // A quarter turn about y carries the offset's -4 on z to -4 on x, which is behind a car facing
  // +x; the height of 5 is unchanged.
  EXPECT_TRUE(engine::math::Equal(cam->transform().position(), {-4, 5, 0}));
}

}  // namespace
