// Tool animations: fast and slow modes from the agent's in-reach count, the cutter's rail,
// the rotator, and the blade's contact watcher.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/core/world.h"
#include "game/harvest/blade_handler.h"
#include "game/harvest/damager_agent.h"
#include "game/harvest/damager_tool_animation.h"
#include "game/harvest/rotation_helper.h"
#include "tests/game/harvest/harvest_fixture.h"

namespace harvest_test {
namespace {

class ToolAnimationTest : public HarvestWorldTest {
 protected:
  DamagerAgent* MakeAgent() {
    engine::GameObject* go = Make("Vehicle");
    return go->AddComponent<DamagerAgent>();
  }
  /// A cutter whose rail runs from x = -1 (left) to x = +1 (right), the blade at x = 0.
  DamagerToolAnimation_Cutter* MakeCutter(DamagerAgent* agent) {
    engine::GameObject* tool = MakeInactive("Cutter");
    auto* cutter = tool->AddComponent<DamagerToolAnimation_Cutter>();
    cutter->damagerAgent = agent;
    cutter->onRailSpeed_boundry = {0.5f, 2};
    engine::GameObject* right = Make("Right", tool);
    right->transform().SetLocalPosition({1, 0, 0});
    engine::GameObject* left = Make("Left", tool);
    left->transform().SetLocalPosition({-1, 0, 0});
    engine::GameObject* blade = Make("Blade", tool);
    rotator = blade->AddComponent<RotationHelper>();
    rotator->slowRotation = {0, 0, 90};
    rotator->fastRotation = {0, 0, 900};
    particle = Make("Chips", blade)->AddComponent<engine::ParticleSystem>();
    particle->playOnAwake = true;
    cutter->bladeTransform = blade;
    cutter->railPoint_right = right;
    cutter->railPoint_left = left;
    cutter->rotationHelper = rotator;
    cutter->bladeParticle = particle;
    tool->SetActive(true);
    return cutter;
  }
  float BladeX(const DamagerToolAnimation_Cutter* c) {
    return c->bladeTransform->transform().localPosition().x;
  }
  RotationHelper* rotator = nullptr;
  engine::ParticleSystem* particle = nullptr;
};

TEST_F(ToolAnimationTest, CountsSwitchBetweenFastAndSlowAndLogEachChange) {
  DamagerAgent* agent = MakeAgent();
  DamagerToolAnimation_Cutter* cutter = MakeCutter(agent);
  Step();
  EXPECT_FALSE(particle->isPlaying());  // stopped at start
  struct Case {
    int count;
    bool fast;
  };
  for (const Case c : {Case{2, true}, Case{1, true}, Case{0, false}}) {
    agent->OnInRangeDamageableChangeEvent.Invoke(c.count);
    EXPECT_TRUE(log().Contains("OnChangeParts  count: " + std::to_string(c.count) + " "));
    EXPECT_EQ(particle->isPlaying(), c.fast) << c.count;
    EXPECT_FLOAT_EQ(cutter->onRailSpeed, c.fast ? 2 : 0.5f);
    EXPECT_TRUE(engine::math::Equal(rotator->rotationVec,
                                    c.fast ? rotator->fastRotation : rotator->slowRotation));
  }
}

TEST_F(ToolAnimationTest, TheCutterSweepsRightThenLeftOneLegPerOneOverSpeedSeconds) {
  DamagerAgent* agent = MakeAgent();
  DamagerToolAnimation_Cutter* cutter = MakeCutter(agent);
  Step(0.02f);
  agent->OnInRangeDamageableChangeEvent.Invoke(0);  // idle: 0.5 legs per second
  // First leg: from the start point (x = 0) to the right point; a leg takes 1 / 0.5 = 2 s
  // whatever its length.
  Steps(50, 0.02f);
  EXPECT_NEAR(BladeX(cutter), 0.5f, 0.011f);
  Steps(50, 0.02f);
  EXPECT_NEAR(BladeX(cutter), 1, 0.02f);
  // Next leg: from the right point to the left one (2 units), also 2 s; halfway after 1 s.
  Steps(50, 0.02f);
  EXPECT_NEAR(BladeX(cutter), 0, 0.05f);
  // Busy: 2 legs per second, taking effect mid-leg: the other half takes 0.25 s.
  agent->OnInRangeDamageableChangeEvent.Invoke(3);
  Steps(13, 0.02f);
  EXPECT_NEAR(BladeX(cutter), -1, 0.05f);
  Steps(25, 0.02f);
  EXPECT_NEAR(BladeX(cutter), 1, 0.1f);
}

TEST_F(ToolAnimationTest, RotatorSpinsAtTheRateInUseAndTestChangeToggles) {
  engine::GameObject* go = MakeInactive("Disc");
  auto* r = go->AddComponent<RotationHelper>();
  r->slowRotation = {0, 90, 0};
  r->fastRotation = {0, 180, 0};
  go->SetActive(true);
  EXPECT_TRUE(engine::math::Equal(r->rotationVec, r->slowRotation));
  Steps(50, 0.01f);  // half a second at 90 °/s
  EXPECT_NEAR(engine::math::Angle(go->transform().rotation(), engine::math::Euler(0, 45, 0)), 0,
              0.05f);
  r->TestChange();
  EXPECT_TRUE(engine::math::Equal(r->rotationVec, r->fastRotation));
  r->TestChange();
  EXPECT_TRUE(engine::math::Equal(r->rotationVec, r->slowRotation));
}

TEST_F(ToolAnimationTest, BladeIsDamagingWhileSomethingSwitchedOnIsInTouch) {
  engine::GameObject* blade = MakeInactive("Blade");
  auto* helper = blade->AddComponent<TriggerHelper>();
  auto* animator = blade->AddComponent<engine::Animator>();
  auto* handler = blade->AddComponent<BladeHandler>();
  handler->damageableTriggerHelper = helper;
  handler->anim = animator;
  blade->SetActive(true);
  auto* a = Make("A")->AddComponent<engine::BoxCollider>();
  auto* b = Make("B")->AddComponent<engine::BoxCollider>();

  helper->EnterTriggerEvent.Invoke(a);
  helper->EnterTriggerEvent.Invoke(b);  // a second watcher; both share the list
  EXPECT_TRUE(handler->isDamaging);
  EXPECT_TRUE(animator->GetBool("isDamaging"));
  helper->ExitTriggerEvent.Invoke(a);
  Step();
  EXPECT_TRUE(handler->isDamaging);
  b->SetEnabled(false);  // switched off: no exit report, gone within a frame
  Step();
  Step();
  EXPECT_FALSE(handler->isDamaging);
  EXPECT_FALSE(animator->GetBool("isDamaging"));

  helper->EnterTriggerEvent.Invoke(a);
  handler->SetEnabled(false);
  handler->SetEnabled(true);  // re-enabled: the touch list starts empty
  EXPECT_TRUE(handler->damageablesInTouch.empty());
}

}  // namespace
}  // namespace harvest_test
