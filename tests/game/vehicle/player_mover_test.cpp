#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/vehicle/input_manager.h"
#include "game/vehicle/input_provider.h"
#include "game/vehicle/player_body.h"
#include "game/vehicle/player_mover.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float kDt = 0.02f;
constexpr float kMoveSpeed = 6;
// Root speed of the animation at full blend, units per second.
constexpr float kStride = 4;

// A walker standing on level ground at the origin, facing +z: PlayerMover and capsule on
// "Player", the Animator (root speed kStride × moveBlend), the clips and PlayerBody on its
// "Body". Drag and touch events go straight into the manager's events.
class PlayerMoverTest : public testkit::WorldTest {
 protected:
  PlayerMoverTest() {
    engine::InputSystem::Install(world());
    engine::GameObject* tmpl = world().CreateTemplate("InputManager");
    world().DontDestroyOnLoad(*tmpl);
    provider = std::make_unique<InputProvider>();
    provider->_template = tmpl->AddComponent<InputManager>();
    for (const char* name : {"walk", "idle"}) {
      auto& clip = clips.emplace_back(std::make_unique<engine::AnimationClip>());
      clip->SetName(name);
      clip->loop = true;
    }
    engine::GameObject* ground = Make("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
  }

  PlayerMover* MakeWalker(const Vector3& at = {0, 0, 0}, bool wire = true) {
    Step(kDt);  // the ground reaches the physics
    engine::GameObject* root = MakeInactive("Player");
    root->transform().SetPosition(at);
    cc = root->AddComponent<engine::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.6f;
    cc->center = {0, 0.8f, 0};
    engine::GameObject* body = Make("Body", root);
    anim = body->AddComponent<engine::Animator>();
    anim->rootMotionParameter = "moveBlend";
    anim->rootMotionSpeed = engine::AnimationCurve::Linear(0, 0, 1, kStride);
    animation = body->AddComponent<engine::Animation>();
    for (auto& c : clips)
      animation->clips.push_back(c.get());
    auto* look = body->AddComponent<PlayerBody>();
    look->anim = anim;
    look->animation = animation;
    mover = root->AddComponent<PlayerMover>();
    mover->groundReferencePoint = &root->transform();
    mover->groundLayer = engine::LayerMask::Layer(0);
    mover->moveSpeed = kMoveSpeed;
    mover->rotationSpeed = 10;
    if (wire) {
      mover->inputProvider = provider.get();
      mover->characterController = cc;
      mover->anim = anim;
      mover->rotatingBody = &body->transform();
    }
    root->SetActive(true);
    Step(kDt);  // Start subscribes; the capsule settles
    manager = world().FindObjectOfType<InputManager>();
    return mover;
  }
  void Drag(const Vector3& direction, float power) {
    manager->OnDragEvent.Invoke(direction, power);
  }
  void Release() { manager->OnTouchEvent.Invoke(false); }
  /// Steps until the speed is exactly `speed`; the frames taken, or −1 within `limit`.
  int FramesUntilSpeed(float speed, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      Step(kDt);
      if (mover->currentSpeed == speed) return i;
    }
    return -1;
  }
  Vector3 Position() const { return mover->transform().position(); }

  std::unique_ptr<InputProvider> provider;
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  InputManager* manager = nullptr;
  PlayerMover* mover = nullptr;
  engine::CharacterController* cc = nullptr;
  engine::Animator* anim = nullptr;
  engine::Animation* animation = nullptr;
};

TEST_F(PlayerMoverTest, SpeedsUpSixTimesFasterThanItSlowsDown) {
  MakeWalker();
  Drag({1, 0, 0}, 1);
  // 0 → moveSpeed at 30 per second: moveSpeed / 30 = 0.2 s (a frame more for rounding).
  const int up = FramesUntilSpeed(kMoveSpeed);
  EXPECT_GE(up, 10);
  EXPECT_LE(up, 11);
  EXPECT_TRUE(mover->IsWalking());
  Steps(5);
  EXPECT_FLOAT_EQ(mover->currentSpeed, kMoveSpeed);
  Release();
  EXPECT_EQ(mover->targetSpeed, 0);
  // Back to 0 at 5 per second: moveSpeed / 5 = 1.2 s (one frame of rounding allowed).
  const int frames = FramesUntilSpeed(0);
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 61);
  EXPECT_FALSE(mover->IsWalking());
}

TEST_F(PlayerMoverTest, AHalfDragAfterFullSpeedSlowsToHalfAndHolds) {
  MakeWalker();
  Drag({0, 0, 1}, 1);
  Steps(20);
  Drag({0, 0, 1}, 0.5f);
  EXPECT_FLOAT_EQ(mover->targetSpeed, kMoveSpeed / 2);
  // Down by 3 at 5 per second: 0.6 s. Rounding may take it a step below half first; the next
  // frame brings it back up to exactly half.
  const int frames = FramesUntilSpeed(kMoveSpeed / 2);
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
  for (int i = 0; i < 30; ++i) {
    Step(kDt);
    ASSERT_FLOAT_EQ(mover->currentSpeed, kMoveSpeed / 2) << "frame " << i;
  }
}

TEST_F(PlayerMoverTest, AnimatorParametersFollowTheSpeed) {
  MakeWalker();
  EXPECT_FALSE(anim->GetBool("isWalking"));
  EXPECT_EQ(anim->GetFloat("moveSpeed"), 0);
  EXPECT_TRUE(animation->IsPlaying("idle"));
  Drag({1, 0, 0}, 1);
  Step(kDt);
  EXPECT_FLOAT_EQ(anim->GetFloat("moveSpeed"), 30 * kDt);
  EXPECT_FLOAT_EQ(anim->GetFloat("moveBlend"), 30 * kDt / kMoveSpeed);
  EXPECT_TRUE(anim->GetBool("isWalking"));
  EXPECT_TRUE(animation->IsPlaying("walk"));
  Release();
  while (mover->currentSpeed > 0) {
    Step(kDt);
    ASSERT_EQ(anim->GetBool("isWalking"), mover->currentSpeed > 0);
  }
  EXPECT_FALSE(anim->GetBool("isWalking"));
  Step(kDt);
  EXPECT_TRUE(animation->IsPlaying("idle"));
}

TEST_F(PlayerMoverTest, RootMotionSetsTheStrideAndTheDragTheWay) {
  MakeWalker();
  Drag({1, 0, 0}, 1);
  Steps(15);  // at full speed, turned to face +x
  EXPECT_TRUE(math::Equal(anim->transform().forward(), {1, 0, 0}));
  const Vector3 before = Position();
  Steps(50);
  // The root speed at full blend over one second, along the drag, on the ground.
  const Vector3 moved = Position() - before;
  EXPECT_NEAR(moved.x, kStride * 50 * kDt, 1e-3f);
  EXPECT_NEAR(moved.z, 0, 1e-4f);
  EXPECT_NEAR(Position().y, 0, 2 * cc->skinWidth);
  EXPECT_TRUE(cc->isGrounded());
  // The stride follows the blend: at half drag, half the root speed.
  Drag({0, 0, -1}, 0.5f);
  FramesUntilSpeed(kMoveSpeed / 2);
  const Vector3 half = Position();
  Steps(50);
  EXPECT_NEAR(Position().z - half.z, -kStride / 2 * 50 * kDt, 1e-3f);
}

TEST_F(PlayerMoverTest, TurnsTheBodyAtTheRotationSpeed) {
  MakeWalker();
  mover->rotationSpeed = 1;  // radians per second
  Drag({1, 0, 0}, 1);
  Steps(25);
  EXPECT_NEAR(math::Angle(anim->transform().forward(), {0, 0, 1}), 25 * kDt * math::kRad2Deg,
              0.05f);
  EXPECT_NEAR(mover->transform().forward().z, 1, 1e-5f) << "only the rotating body turns";
}

TEST_F(PlayerMoverTest, PausingStopsTheWalkAndResumingRestartsIt) {
  MakeWalker();
  Drag({1, 0, 0}, 1);
  Steps(20);
  mover->CanMoving(true);
  const int frames = FramesUntilSpeed(0);
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 61);
  const Vector3 stopped = Position();
  Steps(20);
  EXPECT_TRUE(math::Equal(Position(), stopped));
  mover->CanMoving(false);
  const int up = FramesUntilSpeed(kMoveSpeed);
  EXPECT_GE(up, 10);
  EXPECT_LE(up, 11);
}

TEST_F(PlayerMoverTest, OffTheGroundAWalkingCharacterFalls) {
  MakeWalker({0, 3, 0});
  EXPECT_FALSE(cc->isGrounded());
  Drag({1, 0, 0}, 1);
  Step(kDt);
  const float y0 = Position().y;
  Step(kDt);
  // Each frame in the air the capsule moves down by 9.8 × the frame time.
  EXPECT_NEAR(Position().y, y0 - 9.8f * kDt, 1e-4f);
  Steps(100);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Position().y, 0, 2 * cc->skinWidth);
}

TEST_F(PlayerMoverTest, WithoutWiringItSaysWhatIsMissingAndStands) {
  MakeWalker({0, 0, 0}, false);
  Steps(5);
  EXPECT_EQ(log().Texts(), std::vector<std::string>{"vehicle: PlayerMover on 'Player': "
                                                    "inputProvider is not set; it stands still"});
  EXPECT_EQ(mover->currentSpeed, 0);
}

TEST_F(PlayerMoverTest, AZeroTopSpeedGivesABlendOfZero) {
  MakeWalker();
  mover->moveSpeed = 0;
  Drag({1, 0, 0}, 1);
  Steps(3);
  EXPECT_EQ(anim->GetFloat("moveBlend"), 0);
  EXPECT_EQ(mover->SpeedPerc(), 0);
  EXPECT_TRUE(math::Equal(Position() * Vector3(1, 0, 1), {0, 0, 0}));
}

struct SlopeWalk {
  const char* name;
  float degrees;
  bool climbs;
};

class PlayerMoverSlopeTest : public PlayerMoverTest,
                             public ::testing::WithParamInterface<SlopeWalk> {};

// A slope rising 1.5 units toward +x from x 2, then a flat top. The walker drags toward it: up
// a walkable slope it reaches the top; a slope steeper than the capsule's limit stops it at the
// foot.
TEST_P(PlayerMoverSlopeTest, WalksUpSlopesItMayClimb) {
  const float a = GetParam().degrees * math::kDeg2Rad;
  const float run = 1.5f / std::tan(a);
  engine::GameObject* slope = Make("Slope");
  slope->transform().SetEulerAngles({0, 0, GetParam().degrees});
  const Vector3 up = slope->transform().up();
  slope->transform().SetPosition(Vector3(2 + run / 2, 0.75f, 0) - up * 0.25f);
  slope->AddComponent<engine::BoxCollider>()->SetSize({std::hypot(run, 1.5f) + 0.2f, 0.5f, 6});
  engine::GameObject* top = Make("Top");
  top->transform().SetPosition({2 + run + 15, 0.75f, 0});
  top->AddComponent<engine::BoxCollider>()->SetSize({30, 1.5f, 6});
  MakeWalker();
  Drag({1, 0, 0}, 1);
  Steps(200);  // 4 s at up to 4 units per second
  const Vector3 p = Position();
  if (GetParam().climbs) {
    EXPECT_NEAR(p.y, 1.5f, 2 * cc->skinWidth) << math::ToString(p);
    EXPECT_GT(p.x, 2 + run + 3);
  } else {
    EXPECT_LT(p.y, 0.5f) << math::ToString(p);
    EXPECT_LT(p.x, 2.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Slopes, PlayerMoverSlopeTest,
                         ::testing::Values(SlopeWalk{"Gentle", 12, true},
                                           SlopeWalk{"Bank", 25, true},
                                           SlopeWalk{"TooSteep", 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
