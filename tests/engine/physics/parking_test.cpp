// Bodies asleep leave Bullet's per-step work (parked) and come back when something moving
// touches them or code changes them; while parked they are still seen by rays and triggers.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/physics_state.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/no_refs.h"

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
         b.SetUseGravity(false);
         b.AddForce({0, 1, 0});
       },
       [](engine::Rigidbody& b) { EXPECT_GT(b.transform().position().y, 1); }},
      {"grown",
       [](engine::Rigidbody& b) {
         b.GetComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
       },
       [](engine::Rigidbody& b) { EXPECT_NEAR(b.transform().position().y, 1, 0.02f); }},
      {"heavier", [](engine::Rigidbody& b) { b.SetMass(5); },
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

// A resting body and a static collider are looked at only when told: by a setter, by the
// Transform's change hook (its own setters, or a parent's move), or after a tool wrote fields
// through reflection. Each path must still reach them.
TEST_F(ParkingTest, ParkedBodiesAndStaticCollidersHearOfEveryKindOfChange) {
  Ground();
  engine::GameObject* shelf = Make("shelf");
  shelf->transform().SetPosition({6, 0.25f, 0});
  engine::BoxCollider* board = AddBox(shelf, {2, 0.5f, 2}, false);
  engine::Rigidbody* crate = ParkedCrate("crate");
  auto rayTop = [](float x) {
    engine::RaycastHit hit;
    return engine::Physics::Raycast({x, 10, 0}, {0, -1, 0}, hit, 20) ? hit.point.y : -1.0f;
  };
  ASSERT_NEAR(rayTop(6), 0.5f, 1e-3f);

  // Fields written through reflection, then OnValidate, as the developer overlay does.
  auto write = [](engine::Component& c, const char* field, const nlohmann::json& value) {
    const engine::FieldInfo* f = c.Type().FindField(field);
    ASSERT_NE(f, nullptr) << field;
    testkit::NoRefs noRefs;
    std::string error;
    ASSERT_TRUE(f->ops->read(value, f->Ptr(c), noRefs, error)) << error;
    c.OnValidate();
  };
  write(*crate, "mass", 4);
  write(*board, "size", {2, 2, 2});
  Steps(2);
  EXPECT_NEAR(1 / crate->state->body->getInvMass(), 4, 1e-4f);
  EXPECT_NEAR(rayTop(6), 1.25f, 1e-3f);
  Steps(200);
  ASSERT_TRUE(crate->state->parked());

  // A parent moved after the children were synced: the change reaches them through the hook.
  engine::GameObject* rack = Make("rack");
  crate->transform().SetParent(&rack->transform(), true);
  shelf->transform().SetParent(&rack->transform(), true);
  Steps(1);
  rack->transform().SetPosition({0, 0, 5});
  Steps(1);
  EXPECT_NEAR(rayTop(6), 0, 1e-3f);  // the ground: the shelf went with the rack
  EXPECT_NEAR(crate->position().z, 5, 1e-3f);
  EXPECT_FALSE(crate->state->parked());
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({6, 10, 5}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(&hit.collider->gameObject(), shelf);
}

}  // namespace
}  // namespace physics_test
