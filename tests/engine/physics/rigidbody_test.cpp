/*
 * Runs bodies through fixed steps of 0.02 s and compares the result with values worked out by
 * hand. A test builds its objects, active or switched on after their fields are set, then calls
 * Step or Steps and reads the transform or the body. Data flows both ways: a step writes a dynamic
 * body's motion to its transform, and a transform moved by code is taken over by the body at the
 * next step. Tests that need a resting body allow enough steps for it to land and settle. The last
 * ones cover how colliders attach, how wrong fields are logged, mesh shapes and copying from a
 * template.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_state.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FallsUnderGravityStepByStep) {
  engine::Rigidbody* ball = BodySphere("ball", {0, 100, 0});
  constexpr int kSteps = 25;
  Steps(kSteps);
  // Bullet integrates velocity first, then position: y_n = y0 − g·dt²·n(n+1)/2.
  constexpr float g = 9.81f, dt = 0.02f;
  // After 25 steps the speed is 9.81 · 0.02 · 25 = 4.905 downwards.
  EXPECT_NEAR(ball->velocity().y, -g * dt * kSteps, 1e-4f);
  // The drop is 9.81 · 0.0004 · 325 ≈ 1.275. The smooth formula g·t²/2 gives about 1.226 for the
  // same half second, well outside the tolerance, so this pins down the order of integration as
  // well.
  EXPECT_NEAR(ball->transform().position().y, 100 - g * dt * dt * kSteps * (kSteps + 1) / 2, 1e-3f);
  EXPECT_NEAR(ball->position().y, ball->transform().position().y, 1e-5f);
}

TEST_F(RigidbodyTest, GravityCanBeTurnedOffOrChanged) {
  engine::Rigidbody* floating = BodySphere("floating", {0, 10, 0});
  floating->SetUseGravity(false);
  engine::Rigidbody* falling = BodySphere("falling", {5, 10, 0});
  // Set after both bodies exist, so the change has to reach bodies already in the world. Ten steps
  // are 0.2 s, which gives a speed of 4.
  engine::Physics::SetGravity({0, -20, 0});
  EXPECT_EQ(engine::Physics::gravity(), Vector3(0, -20, 0));
  Steps(10);
  // Exact equality holds because a body without gravity or velocity is not moved at all.
  EXPECT_EQ(floating->transform().position(), Vector3(0, 10, 0));
  EXPECT_NEAR(falling->velocity().y, -20 * 0.2f, 1e-4f);
}

TEST_F(RigidbodyTest, ComesToRestOnTheGround) {
  Ground();
  engine::Rigidbody* crate = BodyBox("crate", {0, 3, 0});
  // Four seconds: the fall of 2.5 units takes about 0.7 s and the rest is for settling.
  Steps(200);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(math::Magnitude(crate->velocity()), 0, 1e-3f);
}

TEST_F(RigidbodyTest, ScaleAndCentreShapeTheBody) {
  Ground();
  // Twice as big: rests with its middle 1 above the ground.
  engine::GameObject* big = MakeInactive("big");
  big->transform().SetPosition({0, 3, 0});
  // The box keeps its default size of 1, so the object's scale alone makes it 2 high.
  big->transform().SetLocalScale({2, 2, 2});
  big->AddComponent<engine::BoxCollider>();
  big->AddComponent<engine::Rigidbody>();
  big->SetActive(true);
  // A box lifted by its centre: the object's origin rests on the ground, and the body turns
  // about the box's middle, so it stays upright.
  engine::GameObject* lifted = MakeInactive("lifted");
  lifted->transform().SetPosition({4, 2, 0});
  // The box now spans y 0 to 1 in the object's own space, which is why the origin ends up at
  // ground level and not half a unit above it.
  lifted->AddComponent<engine::BoxCollider>()->SetCenter({0, 0.5f, 0});
  lifted->AddComponent<engine::Rigidbody>();
  lifted->SetActive(true);
  Steps(200);
  EXPECT_NEAR(big->transform().position().y, 1, 0.02f);
  EXPECT_NEAR(lifted->transform().position().y, 0, 0.02f);
  EXPECT_LT(math::Angle(lifted->transform().rotation(), math::kIdentity), 0.5f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
  Ground();
  engine::Rigidbody* pusher = BodyBox("pusher", {-3, 0.5f, 0});
  pusher->SetIsKinematic(true);
  engine::Rigidbody* crate = BodyBox("crate", {0, 0.5f, 0});
  Steps(20);  // settle
  for (int i = 0; i < 60; ++i) {
    // Sixty moves of 0.05 carry the pusher from x = -3 to 0, at 2.5 units per second.
    pusher->transform().Translate({0.05f, 0, 0});
    Step();
    // Checked after each step: a kinematic body must be exactly where its transform was put, with
    // no lag.
    EXPECT_EQ(pusher->position(), pusher->transform().position());
  }
  EXPECT_NEAR(pusher->transform().position().x, 0, 1e-4f);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f);  // not pulled down by gravity
  // The pusher's front face ends at x = 0.5, so a crate half a unit deep has to be near 1 or
  // beyond; 0.8 leaves room for slack in the contact.
  EXPECT_GT(crate->transform().position().x, 0.8f);            // shoved ahead
}

TEST_F(RigidbodyTest, TransformMovedByCodeIsTakenOver) {
  Ground();
  engine::Rigidbody* crate = BodyBox("crate", {0, 0.5f, 0});
  Steps(300);  // asleep by now
  // The case to prove is that moving the transform wakes a sleeping body, so the test stops here
  // if the crate is still active.
  ASSERT_FALSE(crate->state->body->isActive());
  crate->transform().SetPosition({5, 3, 1});
  crate->transform().SetRotation(math::Euler(0, 90, 0));
  Step();
  EXPECT_NEAR(crate->transform().position().x, 5, 1e-4f);
  // One step of gravity lowers it by about 0.004. A body moved but left asleep would stay at
  // exactly 3.
  EXPECT_LT(crate->transform().position().y, 3);  // falling from the new place
  EXPECT_NEAR(crate->transform().eulerAngles().y, 90, 0.01f);
  Steps(100);
  EXPECT_NEAR(crate->transform().position().x, 5, 1e-3f);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, SetPositionTeleportsNowAndKeepsTheVelocity) {
  engine::Rigidbody* ball = BodySphere("ball", {0, 50, 0});
  ball->SetUseGravity(false);
  ball->SetVelocity({1, 0, 0});
  // Moving through the body needs no step: body and transform both show the new place at once,
  // unlike a move made on the transform, which the body picks up at the next step.
  ball->SetPosition({10, 20, 0});
  EXPECT_EQ(ball->position(), Vector3(10, 20, 0));
  EXPECT_EQ(ball->transform().position(), Vector3(10, 20, 0));
  Steps(10);
  // Ten steps at speed 1 add 0.2 to the new x, so the teleport has neither cleared the velocity
  // nor added to it.
  EXPECT_NEAR(ball->position().x, 10.2f, 1e-4f);
  EXPECT_NEAR(ball->position().y, 20, 1e-5f);
}

TEST_F(RigidbodyTest, VelocitiesSetWhileOffApplyWhenTheBodyComesOn) {
  engine::GameObject* go = MakeInactive("item");
  go->AddComponent<engine::SphereCollider>();
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity({0, 0, 2});
  body->SetAngularVelocity({0, 3, 0});
  // While the body is off, the push joins the stored velocity, and 2 + 1 = 3 is there as soon as
  // the object comes on. A live body would show it after the next step instead.
  body->AddForce({0, 0, 1});  // a velocity change
  go->SetActive(true);
  EXPECT_EQ(body->velocity(), Vector3(0, 0, 3));
  EXPECT_EQ(body->angularVelocity(), Vector3(0, 3, 0));
  Steps(50);
  // Fifty steps make one second, so the distance equals the speed of 3.
  EXPECT_NEAR(go->transform().position().z, 3, 1e-3f);
  // Switching off keeps them for the next time.
  body->SetEnabled(false);
  // Read with the body off, so the value comes from what was kept at the switch and not from a
  // running simulation.
  EXPECT_NEAR(body->velocity().z, 3, 1e-5f);
}

TEST_F(RigidbodyTest, AddForceIsAVelocityChangeAtTheNextStep) {
  engine::Rigidbody* ball = BodySphere("ball", {0, 50, 0});
  ball->SetUseGravity(false);
  // Two pushes before one step add up to 4. Neither mass nor step length scales them, and the
  // velocity reads zero until the step applies them.
  ball->AddForce({2, 0, 0});
  ball->AddForce({2, 0, 0});
  EXPECT_EQ(ball->velocity(), Vector3(0, 0, 0));
  Step();
  EXPECT_EQ(ball->velocity(), Vector3(4, 0, 0));
}

TEST_F(RigidbodyTest, KinematicSwitchedOffLaunchesWithTheVelocitySet) {
  // As a dropped item: held kinematic, then thrown by physics.
  Ground();
  engine::Rigidbody* item = BodyBox("item", {0, 2, 0}, {0.4f, 0.4f, 0.4f});
  item->SetIsKinematic(true);
  Steps(20);
  // Twenty steps of gravity have not moved the held item, so the later motion comes from the
  // launch alone.
  EXPECT_EQ(item->transform().position(), Vector3(0, 2, 0));
  item->SetIsKinematic(false);
  item->SetUseGravity(true);
  item->SetVelocity({3, 4, 0});
  item->SetAngularVelocity({1, 2, 3});
  Step();
  // In one step the item rises by about 4 · 0.02 = 0.08, less a little gravity, and moves 3 · 0.02
  // = 0.06 sideways, just above the limit tested below.
  EXPECT_GT(item->transform().position().y, 2);
  EXPECT_GT(item->transform().position().x, 0.05f);
  Steps(200);
  // The box is 0.4 high, so lying on a face its middle is 0.2 above the ground.
  EXPECT_NEAR(item->transform().position().y, 0.2f, 0.03f);
  EXPECT_GT(item->transform().position().x, 1);
}

TEST_F(RigidbodyTest, RotationLocksKeepOrientationUnderContactTorque) {
  // A box dropped on its edge tips over unless its rotation is locked.
  Ground();
  const Quaternion tilted = math::Euler(0, 0, 30);
  // The body is already live when the tilt and locks are set; both are in place before the first
  // step. The two boxes differ in nothing but the locks and their x.
  auto drop = [&](const std::string& name, float x, bool locked) {
    engine::Rigidbody* box = BodyBox(name, {x, 2, 0});
    box->transform().SetRotation(tilted);
    box->SetFreezeRotation(locked, locked, locked);
    return box;
  };
  engine::Rigidbody* free = drop("free", -3, false);
  engine::Rigidbody* locked = drop("locked", 3, true);
  Steps(150);
  // Lying flat on a face means turning at least 30° away from the starting tilt, so 20° shows that
  // the free box has tipped over.
  EXPECT_GT(math::Angle(free->transform().rotation(), tilted), 20);
  EXPECT_LT(math::Angle(locked->transform().rotation(), tilted), 1e-3f);
  EXPECT_EQ(locked->angularVelocity(), Vector3(0, 0, 0));
}

TEST_F(RigidbodyTest, LockedAxesTakeNoSpin) {
  engine::Rigidbody* top = BodySphere("top", {0, 50, 0});
  top->SetUseGravity(false);
  top->SetFreezeRotation(false, true, false);
  top->SetAngularVelocity({1, 2, 3});
  // The locked y part is dropped when the velocity is set, not at the next step, and the free axes
  // keep their values.
  EXPECT_EQ(top->angularVelocity(), Vector3(1, 0, 3));
  Steps(5);
  EXPECT_EQ(top->angularVelocity().y, 0);
}

TEST_F(RigidbodyTest, MaxDepenetrationVelocityCapsThePushOutOfOverlaps) {
  // Two boxes sunk half into the ground, gravity off; one may only be pushed out at 1 unit/s.
  Ground();
  // A middle at y = 0 puts the lower half of each box inside the ground, an overlap of 0.5.
  engine::Rigidbody* slow = BodyBox("slow", {-3, 0, 0});
  engine::Rigidbody* fast = BodyBox("fast", {3, 0, 0});
  for (engine::Rigidbody* b : {slow, fast})
    b->SetUseGravity(false);
  slow->SetMaxDepenetrationVelocity(1);
  constexpr int kSteps = 10;
  Steps(kSteps);
  EXPECT_GT(slow->transform().position().y, 0);
  // At 1 unit per second, ten steps of 0.02 s allow at most 0.2 of travel. The uncapped box must
  // pass 0.3 in the same time, which shows that the cap and not the contact itself holds this one
  // back.
  EXPECT_LE(slow->transform().position().y, 1.0f * 0.02f * kSteps + 1e-3f);
  EXPECT_GT(fast->transform().position().y, 0.3f);
}

TEST_F(RigidbodyTest, CollidersJoinAndLeaveTheirBody) {
  Ground();
  // The collider comes on before the body (the body takes it over) ...
  engine::GameObject* go = Make("crate");
  go->transform().SetPosition({0, 3, 0});
  // The object is already active, so the collider comes on alone and has no body to report yet.
  auto* box = go->AddComponent<engine::BoxCollider>();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  auto* body = go->AddComponent<engine::Rigidbody>();
  EXPECT_EQ(box->attachedRigidbody(), body);
  // ... and a child collider added later joins it too.
  engine::GameObject* lid = Make("lid", go);
  lid->transform().SetLocalPosition({0, 0.6f, 0});
  // AddBox switches the lid off and on again, so its collider comes on while the parent's body is
  // live, the opposite order to the crate's own box.
  AddBox(lid, {1, 0.2f, 1}, false);
  EXPECT_EQ(lid->GetComponent<engine::Collider>()->attachedRigidbody(), body);
  Steps(150);
  EXPECT_NEAR(go->transform().position().y, 0.5f, 0.02f);
  // Without the body the colliders stay where they are, and a ball lands on the lid.
  body->SetEnabled(false);
  // Switching the body off must let its colliders go while they remain solid, which the ball then
  // tests.
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  engine::Rigidbody* ball = BodySphere("ball", {0, 4, 0});
  Steps(150);
  EXPECT_NEAR(go->transform().position().y, 0.5f, 0.02f);
  // The crate's middle is at 0.5, the lid's top 0.6 + 0.1 = 0.7 above that, and the ball's radius
  // adds 0.25: 1.45 in all.
  EXPECT_NEAR(ball->transform().position().y, 0.5f + 0.7f + 0.25f, 0.03f);
}

TEST_F(RigidbodyTest, WrongFieldsAreLoggedWithObjectAndField) {
  engine::GameObject* go = MakeInactive("brick");
  // Set while inactive, so the mistakes are found and logged when the object comes on.
  go->AddComponent<engine::BoxCollider>()->SetSize({1, -2, 1});
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->SetMass(0);
  go->SetActive(true);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "physics: BoxCollider on brick: size must be finite and not "
                             "negative, got (1.00, -2.00, 1.00)"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "physics: Rigidbody on brick: mass must be above 0, got 0; using 1"));
  // A collider with a refused size gets no collision object, while the rigidbody beside it goes on
  // with its corrected mass.
  EXPECT_EQ(go->GetComponent<engine::BoxCollider>()->body, nullptr);
  Steps(5);  // still simulates, with mass 1 and no shape
  EXPECT_LT(go->transform().position().y, 0);

  engine::GameObject* mesh = MakeInactive("rock");
  auto* m = mesh->AddComponent<engine::MeshCollider>();
  m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Three vertices allow indices 0 to 2. The log names the entry by its place, counted from 0, so
  // the third entry is indices[2].
  m->indices = {0, 1, 3};
  mesh->SetActive(true);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "physics: MeshCollider on rock: indices[2] = 3 is outside the 3 "
                             "vertices"));
}

TEST_F(RigidbodyTest, MeshCollidersHoldBodies) {
  // A static triangle mesh floor and a convex hull body.
  engine::GameObject* floor = MakeInactive("floor");
  auto* mesh = floor->AddComponent<engine::MeshCollider>();
  mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Two triangles share the diagonal from vertex 0 to vertex 2 and cover the 10 × 10 square. Both
  // run counter-clockwise seen from above, so their normals point up.
  mesh->indices = {0, 2, 1, 0, 3, 2};
  floor->SetActive(true);
  engine::GameObject* rock = MakeInactive("rock");
  rock->transform().SetPosition({0, 2, 0});
  auto* hull = rock->AddComponent<engine::MeshCollider>();
  hull->SetConvex(true);
  // The three low bits of i choose the signs of x, y and z, giving the eight corners of a unit
  // cube: i = 5 is (0.5, -0.5, 0.5). The convex shape needs no indices.
  for (int i = 0; i < 8; ++i)
    hull->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  rock->AddComponent<engine::Rigidbody>();
  rock->SetActive(true);
  Steps(150);
  EXPECT_NEAR(rock->transform().position().y, 0.5f + 0.01f, 0.03f);
  engine::RaycastHit hit;
  // Cast at x = z = 3, clear of the rock in the middle, so the ray starts 1 above the bare floor
  // and must name the mesh collider.
  ASSERT_TRUE(engine::Physics::Raycast({3, 1, 3}, {0, -1, 0}, hit, 2));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.distance, 1, 1e-3f);
}

TEST_F(RigidbodyTest, InstantiateCopiesTheDesignerFields) {
  engine::GameObject* original = world().CreateTemplate("item");
  auto* box = original->AddComponent<engine::BoxCollider>();
  box->SetSize({0.3f, 0.4f, 0.5f});
  box->SetCenter({0, 0.2f, 0});
  box->SetLayer(6);
  box->SetIsTrigger(true);
  auto* body = original->AddComponent<engine::Rigidbody>();
  body->SetMass(3);
  body->SetIsKinematic(true);
  body->SetFreezeRotation(false, true, false);
  body->SetMaxDepenetrationVelocity(7);
  // The fields were set on a template, which stays out of the simulation; the copy must carry the
  // same values and come on by itself, without a call to SetActive.
  engine::GameObject* copy = world().Instantiate(*original);
  auto* cbox = copy->GetComponent<engine::BoxCollider>();
  auto* cbody = copy->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(cbox->size(), box->size());
  EXPECT_EQ(cbox->center(), box->center());
  EXPECT_EQ(cbox->layer(), 6);
  EXPECT_TRUE(cbox->isTrigger());
  EXPECT_EQ(cbody->mass(), 3);
  EXPECT_TRUE(cbody->isKinematic());
  EXPECT_TRUE(cbody->freezeRotationY());
  EXPECT_EQ(cbody->maxDepenetrationVelocity(), 7);
  EXPECT_NE(cbox->body, nullptr);  // the copy is live
  EXPECT_EQ(box->body, nullptr);   // the template never is
}

}  // namespace
}  // namespace physics_test
