/*
 * Casts rays into small scenes and checks which collider answers, where, and at what distance.
 * Scenes come from the fixture's Ground, AddBox and Zone, and most are queried without a step,
 * because a collider can be hit as soon as its object is active. Moving a body's transform is
 * different: rays see the new place after the next step. Raycast takes no world argument, so the
 * rays go to the world the fixture has set up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::LayerMask;
using engine::RaycastHit;
using engine::Vector3;
using engine::Physics::Raycast;

class RaycastTest : public PhysicsTest {};

struct RayCase {
  const char* name;
  Vector3 origin, direction;
  Vector3 point;
  float distance;
};

// The fixture already brings the test base class, so the parameter comes in through the bare
// interface; TestWithParam would add that base a second time.
class GroundRayTest : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(GroundRayTest, HitsTheGroundBoxWithPointNormalAndDistance) {
  const RayCase& c = GetParam();
  engine::BoxCollider* ground = Ground();
  RaycastHit hit;
  ASSERT_TRUE(Raycast(c.origin, c.direction, hit, 100));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit.point.x, c.point.x, 1e-3f);
  EXPECT_NEAR(hit.point.y, c.point.y, 1e-3f);
  EXPECT_NEAR(hit.point.z, c.point.z, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

// Distance is measured in world units whatever the length of the direction: LongDirection has
// length 7 and still reports 5. Slanted runs along (3, -3, 4), which reaches y = 0 after exactly
// one such vector, so its distance is √(9 + 9 + 16) = √34 ≈ 5.83095.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroundRayTest,
    ::testing::Values(RayCase{"StraightDown", {1, 5, 2}, {0, -1, 0}, {1, 0, 2}, 5},
                      RayCase{"LongDirection", {1, 5, 2}, {0, -7, 0}, {1, 0, 2}, 5},
                      RayCase{"Slanted", {0, 3, 0}, {3, -3, 4}, {3, 0, 4}, 5.83095f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, HitsTheSideOfAStaticBoxWithItsNormal) {
  engine::GameObject* wall = Make("wall");
  wall->transform().SetPosition({5, 0, 0});
  AddBox(wall, {2, 2, 2}, false);
  RaycastHit hit;
  ASSERT_TRUE(Raycast({0, 0, 0}, {1, 0, 0}, hit, 10));
  // The wall's middle is at x = 5 and it is 2 wide, so its near face is at 4, with the normal
  // pointing back at the ray.
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
}

TEST_F(RaycastTest, TurnedBoxesAnswerWithTheirFaceAndRaysFromInsideAsBefore) {
  // A 2 m cube turned 45° about y at x = 5: its edge faces the ray at 5 − √2.
  engine::GameObject* post = Make("post");
  post->transform().SetPosition({5, 0, 0});
  post->transform().SetRotation(engine::math::Euler({0, 45, 0}));
  AddBox(post, {2, 2, 2}, false);
  RaycastHit hit;
  // The ray runs at z = 0.5, beside the edge, so that it meets one face clearly. On a face at 45°
  // that offset puts the hit 0.5 further along: 5 - 1.414 + 0.5 ≈ 4.086.
  ASSERT_TRUE(Raycast({0, 0.5f, 0.5f}, {1, 0, 0}, hit, 10));
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.0f) + 0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(std::abs(hit.normal.z), std::sqrt(0.5f), 1e-4f);
  // Passing beside it, above it, and pointing away.
  EXPECT_FALSE(Raycast({0, 0, 3}, {1, 0, 0}, hit, 10));
  // The turned cube reaches z = ±1.414 and y = 1, so the ray at z = 3 passes beside it and this
  // one clears its top by 0.1.
  EXPECT_FALSE(Raycast({0, 1.1f, 0}, {1, 0, 0}, hit, 10));
  EXPECT_FALSE(Raycast({0, 0, 0}, {-1, 0, 0}, hit, 10));
  // A ray that starts inside a box does not hit that box; the next one along it does.
  engine::GameObject* far = Make("far");
  far->transform().SetPosition({9, 0, 0});
  engine::BoxCollider* farBox = AddBox(far, {1, 1, 1}, false);
  // The start is the middle of the post. The far box begins at 9 - 0.5 = 8.5, which is 3.5 away.
  ASSERT_TRUE(Raycast({5, 0, 0}, {1, 0, 0}, hit, 10));
  EXPECT_EQ(hit.collider, farBox);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

// The ground is 5 below the start, so the first two cases sit 0.01 either side of it. A reach of
// zero or less hits nothing.
TEST_F(RaycastTest, MaxDistanceIsHonoured) {
  Ground();
  const struct {
    float maxDistance;
    bool hits;
  } cases[] = {{5.01f, true}, {4.99f, false}, {100, true}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    RaycastHit hit;
    EXPECT_EQ(Raycast({0, 5, 0}, {0, -1, 0}, hit, c.maxDistance), c.hits) << c.maxDistance;
  }
}

TEST_F(RaycastTest, LayerMasksPickTheLayersThatCount) {
  Ground(0, 2);
  engine::GameObject* shelf = Make("shelf");
  shelf->transform().SetPosition({0, 2, 0});
  engine::BoxCollider* shelfBox = AddBox(shelf, {2, 0.2f, 2}, false, 7);
  // The shelf's top is at 2 + 0.1 = 2.1, which is 2.9 below the start, and the ground is 5 below.
  // The distance therefore tells which of them answered, and with both layers in the mask the
  // nearer one wins.
  const struct {
    LayerMask mask;
    float distance;  // < 0: no hit
  } cases[] = {{LayerMask(engine::kAllLayers), 2.9f},
               {LayerMask::Layer(7), 2.9f},
               {LayerMask::Layer(2), 5},
               {LayerMask(LayerMask::Layer(2).value | LayerMask::Layer(7).value), 2.9f},
               {LayerMask::Layer(3), -1},
               {LayerMask(0), -1}};
  for (const auto& c : cases) {
    RaycastHit hit;
    const bool hitSomething = Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, c.mask);
    // Stops at a wrong hit or miss, since the distance means nothing without a hit.
    ASSERT_EQ(hitSomething, c.distance >= 0) << c.mask.value;
    if (hitSomething) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.mask.value;
    }
  }
  RaycastHit hit;
  // Leaving the mask out must still find the shelf on layer 7.
  ASSERT_TRUE(Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, shelfBox);
}

TEST_F(RaycastTest, TriggersAreSeenThrough) {
  engine::BoxCollider* ground = Ground();
  // The zone's top is at y = 2.5, so a ray stopped by it would report 2.5 instead of 5.
  Zone("zone", {0, 2, 0}, {4, 1, 4});
  RaycastHit hit;
  ASSERT_TRUE(Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
}

TEST_F(RaycastTest, EachColliderOfABodyAnswersForItself) {
  // One body, two colliders on different layers and offsets.
  engine::GameObject* cart = MakeInactive("cart");
  cart->transform().SetPosition({0, 10, 0});
  auto* low = cart->AddComponent<engine::BoxCollider>();
  low->SetLayer(1);
  auto* high = cart->AddComponent<engine::SphereCollider>();
  high->SetCenter({0, 2, 0});
  high->SetLayer(4);
  auto* body = cart->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  cart->SetActive(true);
  RaycastHit hit;
  ASSERT_TRUE(Raycast({0, 20, 0}, {0, -1, 0}, hit, 30));
  EXPECT_EQ(hit.collider, high);
  // The sphere's middle is at 10 + 2 = 12 and its default radius 0.5 puts the top at 12.5.
  EXPECT_NEAR(hit.point.y, 12.5f, 1e-3f);
  // The mask leaves out the sphere's layer, so the ray goes through it to the box below, whose top
  // is at 10.5.
  ASSERT_TRUE(Raycast({0, 20, 0}, {0, -1, 0}, hit, 30, LayerMask::Layer(1)));
  EXPECT_EQ(hit.collider, low);
  EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
  EXPECT_EQ(low->attachedRigidbody(), body);
}

TEST_F(RaycastTest, SeesBodiesWhereTheLastStepLeftThem) {
  Ground();
  engine::Rigidbody* crate = BodyBox("crate", {3, 0.5f, 0});
  Step();
  // Moves the transform without a step: the next ray still finds the crate at x = 3, and the one
  // at x = -3 is cast after the step that carries the move over.
  crate->transform().SetPosition({-3, 0.5f, 0});
  RaycastHit hit;
  ASSERT_TRUE(Raycast({3, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, crate->GetComponent<engine::Collider>());
  Step();
  ASSERT_TRUE(Raycast({-3, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, crate->GetComponent<engine::Collider>());
}

TEST_F(RaycastTest, NothingToHitWithoutPhysicsOrDirection) {
  RaycastHit hit;
  EXPECT_FALSE(Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));  // the world has no physics yet
  // With a ground below the start, the zero direction is the one reason left for a miss.
  Ground();
  EXPECT_FALSE(Raycast({0, 5, 0}, {0, 0, 0}, hit, 10));
}

}  // namespace
}  // namespace physics_test
