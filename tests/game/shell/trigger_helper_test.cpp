/*
 * Drops a ball through a trigger volume and checks that TriggerHelper passes enter and exit
 * reports on to its events, with the other collider as argument. The helper sits on the volume by
 * default; one test adds another to the ball to hear the same passage from that side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/shell/trigger_helper.h"
#include "tests/support/world_fixture.h"

namespace {

class TriggerHelperTest : public testkit::WorldTest {
 protected:
  /// A pickup volume above the ground and a ball dropped through it.
  void SetUp() override {
    engine::GameObject* ground = MakeInactive("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    ground->SetActive(true);

    engine::GameObject* volume = MakeInactive("volume");
    // The box is 1 high around y = 3, so it spans 2.5 to 3.5. The ball starts at 6 with radius
    // 0.25, clear above it, and the ground's top at y = 0 lets it fall out below.
    volume->transform().SetPosition({0, 3, 0});
    auto* box = volume->AddComponent<engine::BoxCollider>();
    box->SetSize({2, 1, 2});
    box->SetIsTrigger(true);
    helper = volume->AddComponent<TriggerHelper>();
    volume->SetActive(true);

    engine::GameObject* ball = MakeInactive("ball");
    ball->transform().SetPosition({0, 6, 0});
    auto* sphere = ball->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.25f);
    ballCollider = sphere;
    ball->AddComponent<engine::Rigidbody>();
    ball->SetActive(true);
  }

  void Listen(TriggerHelper* h) {
    h->EnterTriggerEvent.Add(
        [this](engine::Collider* c) { calls.push_back("enter " + c->Name()); });
    h->ExitTriggerEvent.Add([this](engine::Collider* c) { calls.push_back("exit " + c->Name()); });
  }

  TriggerHelper* helper = nullptr;
  engine::Collider* ballCollider = nullptr;
  std::vector<std::string> calls;
};

TEST_F(TriggerHelperTest, ForwardsEnterAndExitWithTheOtherCollider) {
  engine::Collider* entered = nullptr;
  helper->EnterTriggerEvent.Add([&](engine::Collider* c) { entered = c; });
  Listen(helper);
  // The steps must cover the whole fall through the volume, or the exit report would be missing.
  Steps(150);
  EXPECT_EQ(entered, ballCollider);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter ball", "exit ball"}));
}

TEST_F(TriggerHelperTest, ForwardsTheReportsOfTheSolidSideToo) {
  // Filters nothing: on the ball's object it hears the ball entering the volume.
  auto* onBall = ballCollider->gameObject().AddComponent<TriggerHelper>();
  Listen(onBall);
  Steps(150);
  // Seen from the ball, the other collider is the volume. Landing on the solid ground adds no
  // entry, since that is not a trigger contact.
  EXPECT_EQ(calls, (std::vector<std::string>{"enter volume", "exit volume"}));
}

}  // namespace
