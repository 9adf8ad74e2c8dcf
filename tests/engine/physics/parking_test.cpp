// Bodies asleep leave Bullet's per-step work (parked) and come back when something moving
// touches them or code changes them; while parked they are still seen by rays and triggers.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/physics_state.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Vector3;

class ParkingTest : public PhysicsTest {
 protected:
  /// A unit crate resting on the ground at x, parked.
  engine::Rigidbody* ParkedCrate(const std::string& name, float x = 0) {
    engine::Rigidbody* crate = BodyBox(name, {x, 0.5f, 0});
    Steps(200);
    EXPECT_TRUE(crate->state->parked()) << name;
    return crate;
  }
  int pairs() { return physics().bulletWorld().getPairCache()->getNumOverlappingPairs(); }
  void ResetWorld() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
  }
};

TEST_F(ParkingTest, RestingBodyIsParkedAndStillSeenByRaysAndTriggers) {
  Ground();
  Zone("zone", {0, 1, 0}, {4, 2, 4});
  engine::Rigidbody* crate = BodyBox("crate", {0, 1.5f, 0});
  Record(&crate->gameObject());
  Steps(20);
  ASSERT_EQ(journal, (std::vector<std::string>{"zone enter crate", "crate enter zone"}));
  Steps(200);
  ASSERT_TRUE(crate->state->parked());
  EXPECT_FALSE(crate->state->body->isActive());
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  // Only the trigger pair is left: the parked crate and the ground are not paired.
  EXPECT_EQ(pairs(), 1);
  EXPECT_EQ(journal.size(), 2u);  // no exit when it parked

  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(&hit.collider->gameObject(), &crate->gameObject());
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);

  // Waking and parking again changes nothing for the trigger either.
  crate->SetVelocity({0, 0.5f, 0});
  EXPECT_FALSE(crate->state->parked());
  Steps(200);
  EXPECT_TRUE(crate->state->parked());
  EXPECT_EQ(journal.size(), 2u);
}

// What code does to a parked body takes effect as for any body.
TEST_F(ParkingTest, CodeChangesWakeAParkedBody) {
  struct Case {
    const char* what;
    std::function<void(engine::Rigidbody&)> change;
    std::function<void(engine::Rigidbody&)> check;
  };
  const Case cases[] = {
      {"velocity",
       [](engine::Rigidbody& b) {
         b.SetVelocity({2, 0, 0});
       },
       [](engine::Rigidbody& b) { EXPECT_GT(b.transform().position().x, 0.3f); }},
      {"spin",
       [](engine::Rigidbody& b) {
         b.SetAngularVelocity({0, 3, 0});
       },
       [](engine::Rigidbody& b) { EXPECT_GT(b.transform().eulerAngles().y, 5); }},
      {"force",
       [](engine::Rigidbody& b) {
         b.AddForce({0, 0, 2});
       },
       [](engine::Rigidbody& b) { EXPECT_GT(b.transform().position().z, 0.3f); }},
      {"placement",
       [](engine::Rigidbody& b) {
         b.transform().SetPosition({0, 3, 0});
       },
       [](engine::Rigidbody& b) { EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f); }},
      {"teleport",
       [](engine::Rigidbody& b) {
         b.SetPosition({0, 3, 0});
       },
       [](engine::Rigidbody& b) { EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f); }},
      {"gravity off, pushed up",
       [](engine::Rigidbody& b) {
         b.useGravity = false;
         b.AddForce({0, 1, 0});
       },
       [](engine::Rigidbody& b) { EXPECT_GT(b.transform().position().y, 1); }},
      {"grown",
       [](engine::Rigidbody& b) {
         b.GetComponent<engine::BoxCollider>()->size = {2, 2, 2};
       },
       [](engine::Rigidbody& b) { EXPECT_NEAR(b.transform().position().y, 1, 0.02f); }},
      {"heavier", [](engine::Rigidbody& b) { b.mass = 5; },
       [](engine::Rigidbody& b) {
         EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
         EXPECT_NEAR(1 / b.state->body->getInvMass(), 5, 1e-4f);
       }},
      {"sideways gravity",
       [](engine::Rigidbody&) {
         engine::Physics::SetGravity({0, -9.81f, 3});
       },
       [](engine::Rigidbody& b) { EXPECT_GT(b.transform().position().z, 0.1f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    Ground();
    engine::Rigidbody* crate = ParkedCrate("crate");
    c.change(*crate);
    Steps(50);
    c.check(*crate);
    EXPECT_NE(crate->state->body->getInvMass(), 0);
  }
}

TEST_F(ParkingTest, MovingBodiesWakeParkedOnesAndRestingOnesDoNot) {
  Ground();
  engine::Rigidbody* crate = ParkedCrate("crate");
  engine::Rigidbody* bystander = ParkedCrate("bystander", 3);

  // A ball dropped on the crate lands on it, not through it, and wakes it; the bystander,
  // out of reach, stays parked.
  engine::Rigidbody* ball = BodySphere("ball", {0, 3, 0}, 0.25f);
  Steps(30);
  EXPECT_FALSE(crate->state->parked());
  EXPECT_TRUE(bystander->state->parked());
  EXPECT_GT(ball->transform().position().y, 1.1f);
  // Both come to rest, the ball on the crate, and park again: a body resting on a parked one
  // does not keep it awake.
  Steps(300);
  EXPECT_TRUE(crate->state->parked());
  EXPECT_TRUE(ball->state->parked());
  EXPECT_NEAR(ball->transform().position().y, 1.25f, 0.03f);

  // A kinematic body standing next to it leaves it parked; driven into it, it shoves it.
  engine::Rigidbody* pusher = BodyBox("pusher", {-1.6f, 0.5f, 0});
  pusher->SetIsKinematic(true);
  Steps(20);
  EXPECT_TRUE(crate->state->parked());
  for (int i = 0; i < 40; ++i) {
    pusher->transform().Translate({0.05f, 0, 0});
    Step();
  }
  EXPECT_FALSE(crate->state->parked());
  EXPECT_GT(crate->transform().position().x, 0.3f);
  EXPECT_TRUE(bystander->state->parked());
}

}  // namespace
}  // namespace physics_test
