/*
 * Plays a one-second clip on a small object tree in fixed quarter-second steps and checks the
 * values the animation writes. The fixture builds one clip with three tracks and an event; the
 * first three tests share it and differ in how they play, rewind or loop it. The last test leaves
 * the clip alone and drives an Animator's root motion from a parameter.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "tests/support/world_fixture.h"

using engine::Animation;
using engine::AnimationClip;
using engine::AnimationCurve;

namespace {

// Receives the alpha track through ColorTarget and counts how often the clip's event calls it.
class Tinted : public engine::Component, public engine::ColorTarget {
  BH_OBJECT(Tinted, engine::Component)
  engine::Color color{1, 1, 1, 1};
  int bounced = 0;
  engine::Color GetColor() const override { return color; }
  void SetColor(const engine::Color& c) override { color = c; }
  void OnBounced() { ++bounced; }
};
// The operation's name must equal the event name in the clip, as the event carries only that text.
BH_REFLECT(Tinted) {
  return engine::TypeBuilder<Tinted>("AnimTinted")
      .Operation("OnBounced", &Tinted::OnBounced)
      .Build();
}

class AnimationTest : public testkit::WorldTest {
 protected:
  AnimationTest() {
    // The tests step 1.25 s at most, far short of one 100 s fixed step.
    world().time().fixedDeltaTime = 100;
    clip = std::make_unique<AnimationClip>();
    clip->SetName("UI_bounce");
    clip->length = 1.0f;
    clip->tracks = {{"", "scale.x", AnimationCurve::Linear(0, 1, 1, 2)},
                    {"child", "position.y", AnimationCurve::Linear(0, 0, 1, 4)},
                    {"", "alpha", AnimationCurve::Linear(0, 1, 1, 0)}};
    clip->events = {{0.5f, "OnBounced"}};
    go = Make("panel");
    Make("child", go);
    tint = go->AddComponent<Tinted>();
    anim = go->AddComponent<Animation>();
    // A bare pointer: the fixture keeps ownership, so the clip must live as long as frames are
    // stepped.
    anim->clip = clip.get();
  }
  std::unique_ptr<AnimationClip> clip;
  engine::GameObject* go;
  Tinted* tint;
  Animation* anim;
};

TEST_F(AnimationTest, SamplesTracksOverTimeAndStopsAtTheEnd) {
  anim->Play();
  Step(0.25f);
  // A quarter of the way from 1 to 2.
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.25f);
  EXPECT_FLOAT_EQ(go->transform().Find("child")->localPosition().y, 1.0f);
  EXPECT_FLOAT_EQ(tint->color.a, 0.75f);
  EXPECT_EQ(tint->bounced, 0);
  Steps(2, 0.25f);
  EXPECT_EQ(tint->bounced, 1);  // the event at 0.5 fired once
  Steps(2, 0.25f);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 2.0f);  // clamped at the end
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(tint->bounced, 1);
}

TEST_F(AnimationTest, RewindRestartsAndNamedPlayFindsClips) {
  anim->Play();
  Steps(3, 0.25f);
  // Without the return to zero, the next step would reach 1.0 s and a scale of 2, not 1.25.
  anim->Rewind();
  anim->Play();
  Step(0.25f);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.25f);
  EXPECT_TRUE(anim->IsPlaying("UI_bounce"));
  EXPECT_FALSE(anim->Play("Missing"));
  EXPECT_TRUE(log().Contains("anim: panel has no clip named Missing"));
}

TEST_F(AnimationTest, LoopingClipWraps) {
  clip->loop = true;
  anim->Play();
  Steps(5, 0.25f);  // 1.25 s into a 1 s loop
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.25f);
  // The second pass has only reached 0.25 s, short of the event at 0.5.
  EXPECT_EQ(tint->bounced, 1);
}

TEST_F(AnimationTest, AnimatorParametersAndRootMotion) {
  auto* animator = Make("walker")->AddComponent<engine::Animator>();
  animator->rootMotionParameter = "moveBlend";
  animator->rootMotionSpeed = AnimationCurve::Linear(0, 0, 1, 4);
  animator->applyRootMotion = true;
  animator->SetFloat("moveBlend", 0.5f);
  animator->SetBool("isWalking", true);
  int moves = 0;
  animator->OnAnimatorMoveEvent.Add([&] { ++moves; });
  Step(0.25f);
  // The curve turns 0.5 into a speed of 2, and 2 x 0.25 s moves 0.5 along z.
  EXPECT_TRUE(engine::math::Equal(animator->deltaPosition(), {0, 0, 0.5f}));
  EXPECT_TRUE(engine::math::Equal(animator->transform().position(), {0, 0, 0.5f}));
  EXPECT_TRUE(animator->GetBool("isWalking"));
  EXPECT_FALSE(animator->GetBool("unknown"));
  EXPECT_EQ(moves, 1);
}

}  // namespace
