/*
 * Steps a CameraManager in a fixture world and reads the rig's position to tell which target it
 * chases. Focuses pile up, the newest on top, and a running timer decides when the view drops back
 * to the bottom one. Targets arrive through FocusSet directly or through a CameraFocus component,
 * and the rig moves during a world step, so each test pushes first and steps afterwards.
 */
#include <gtest/gtest.h>

#include "game/shell/camera_manager.h"
#include "tests/support/world_fixture.h"

namespace {

class CameraManagerTest : public testkit::WorldTest {
 protected:
  CameraManager* MakeRig(float chase) {
    auto* rig = Make("rig")->AddComponent<CameraManager>();
    rig->chaseLerpSpeed = chase;
    return rig;
  }
  engine::Transform* Target(const char* name, engine::Vector3 at) {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(at);
    return &go->transform();
  }
};

TEST_F(CameraManagerTest, ChaseFactorIsAFractionPerFrameClampedToOne) {
  struct Case {
    float chase;
    float afterOneFrame;
    float afterTwoFrames;
  };
  // The rig covers chase times the remaining gap in a frame. With 0.5 and a target at 10 it goes
  // 0, 5, 7.5; 3 is clamped to 1 and lands at once, -1 is clamped to 0 and never moves.
  for (const Case& c :
       {Case{1, 10, 10}, Case{0, 0, 0}, Case{0.5f, 5, 7.5f}, Case{3, 10, 10}, Case{-1, 0, 0}}) {
    CameraManager* rig = MakeRig(c.chase);
    rig->FocusSet(Target("car", {10, 0, 0}), 100);
    // Frame time does not scale the factor.
    Step(0.1f);
    EXPECT_FLOAT_EQ(rig->transform().position().x, c.afterOneFrame) << c.chase;
    Step(0.01f);
    EXPECT_FLOAT_EQ(rig->transform().position().x, c.afterTwoFrames) << c.chase;
    // Removed before the next case, because a manager that already exists keeps
    // CameraManager::instance.
    world().DestroyImmediate(&rig->gameObject());
  }
}

TEST_F(CameraManagerTest, WithoutAFocusTheRigStandsStill) {
  CameraManager* rig = MakeRig(1);
  rig->transform().SetPosition({3, 4, 5});
  Steps(5);
  EXPECT_EQ(rig->transform().position(), (engine::Vector3{3, 4, 5}));
}

TEST_F(CameraManagerTest, FocusFallsBackToTheBottomTargetWhenATimerEnds) {
  CameraManager* rig = MakeRig(1);
  engine::Transform* car = Target("car", {1, 0, 0});
  engine::Transform* site = Target("site", {2, 0, 0});
  engine::Transform* tree = Target("tree", {3, 0, 0});
  rig->FocusSet(car, 0.1f);
  Steps(10);  // a single focus outlives its timer: it is the bottom entry
  EXPECT_EQ(rig->CurrentTarget(), car);
  rig->FocusSet(site, 1.0f);
  rig->FocusSet(tree, 0.3f);
  Step();
  EXPECT_FLOAT_EQ(rig->transform().position().x, 3);
  EXPECT_EQ(rig->FocusDepth(), 3u);
  Steps(15);  // the tree's timer ends first and also ends the site's focus
  EXPECT_EQ(rig->FocusDepth(), 1u);
  EXPECT_FLOAT_EQ(rig->transform().position().x, 1);
}

TEST_F(CameraManagerTest, FirstManagerStaysAndFocusComponentPushesAtStart) {
  CameraManager* first = MakeRig(1);
  MakeRig(1);
  EXPECT_EQ(CameraManager::instance.Get(), first);
  auto* focus = Make("focus")->AddComponent<CameraFocus>();
  // Setting the target after AddComponent is early enough, since the component pushes its focus at
  // start, within the next step.
  focus->target = Target("car", {0, 0, 7});
  Step();
  EXPECT_FLOAT_EQ(first->transform().position().z, 7);

  Make("lost")->AddComponent<CameraFocus>();
  Step();
  EXPECT_TRUE(log().Contains("camera: CameraFocus on 'lost' has no target"));
}

}  // namespace
