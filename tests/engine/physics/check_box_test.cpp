/*
 * Checks the box overlap query against one small fixed scene: each case places a turned box,
 * filters by layer mask, and expects a hit or miss plus the shortest push that frees the box. The
 * fixture rebuilds the scene for every case and steps the world once before the queries run.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::LayerMask;
using engine::Vector3;

// A layer index, as SetLayer takes it; queries need the bit made from it, kSolidMask.
constexpr int kSolid = 16;

struct BoxCase {
  const char* name;
  Vector3 center, half;
  float yaw;  // degrees about y
  uint32_t mask;
  bool hit;
  Vector3 push;  // expected shortest way out
};

class CheckBoxTest : public PhysicsTest, public ::testing::WithParamInterface<BoxCase> {
 protected:
  void SetUp() override {
    // An upright post (radius 0.8, 3 high) at the origin and a 2 × 1.2 × 1.6 block at x = 10,
    // both on the solid layer; a trigger at x = 20 and a box on layer 3 at x = 30.
    engine::GameObject* post = MakeInactive("post");
    // The capsule spans y 0 to 3, so boxes centred at y 1 meet its straight side and the way out
    // is horizontal.
    post->transform().SetPosition({0, 1.5f, 0});
    auto* capsule = post->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.8f);
    capsule->SetHeight(3);
    capsule->SetLayer(kSolid);
    post->SetActive(true);
    engine::GameObject* block = Make("block");
    block->transform().SetPosition({10, 0.6f, 0});
    AddBox(block, {2, 1.2f, 1.6f}, false, kSolid);
    engine::GameObject* zone = Make("zone");
    zone->transform().SetPosition({20, 1, 0});
    AddBox(zone, {2, 2, 2}, true, kSolid);
    engine::GameObject* other = Make("other");
    other->transform().SetPosition({30, 1, 0});
    AddBox(other, {2, 2, 2}, false, 3);
    Steps(1);
  }
};

TEST_P(CheckBoxTest, FindsOverlapsOnTheMaskAndTheWayOut) {
  const BoxCase& c = GetParam();
  const engine::Quaternion turn = engine::math::Euler({0, c.yaw, 0});
  // Starts at a value no case expects: a miss must overwrite it with zero, not leave it untouched.
  Vector3 push{9, 9, 9};
  EXPECT_EQ(engine::Physics::CheckBox(c.center, c.half, turn, LayerMask(c.mask), &push), c.hit);
  // The push argument is optional, and omitting it must not change the answer.
  EXPECT_EQ(engine::Physics::CheckBox(c.center, c.half, turn, LayerMask(c.mask)), c.hit);
  EXPECT_NEAR(push.x, c.push.x, 0.02f);
  EXPECT_NEAR(push.y, c.push.y, 0.02f);
  EXPECT_NEAR(push.z, c.push.z, 0.02f);
}

constexpr uint32_t kSolidMask = 1u << kSolid;
// Half extents, so the box is 1.8 × 1 × 3. At yaw 90 its reach along x grows from 0.9 to 1.5:
// centred at x 2.0 it starts at 0.5, which is 0.3 inside the post's 0.8 radius.
const Vector3 kCar{0.9f, 0.5f, 1.5f};

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckBoxTest,
    ::testing::Values(
        BoxCase{"BesideThePost", {1.9f, 1, 0}, kCar, 0, kSolidMask, false, {0, 0, 0}},
        BoxCase{"IntoThePostsSide", {1.4f, 1, 0}, kCar, 0, kSolidMask, true, {0.3f, 0, 0}},
        BoxCase{
            "IntoThePostOnTheOtherSide", {-1.5f, 1, 0}, kCar, 0, kSolidMask, true, {-0.2f, 0, 0}},
        BoxCase{"TurnedClearOfThePost", {2.5f, 1, 0}, kCar, 90, kSolidMask, false, {0, 0, 0}},
        BoxCase{"TurnedIntoThePost", {2.0f, 1, 0}, kCar, 90, kSolidMask, true, {0.3f, 0, 0}},
        BoxCase{"IntoTheBlocksFace", {10, 1, 2.2f}, kCar, 0, kSolidMask, true, {0, 0, 0.1f}},
        BoxCase{"AboveTheBlock", {10, 1.8f, 0}, kCar, 0, kSolidMask, false, {0, 0, 0}},
        BoxCase{"TriggersDoNotCount", {20, 1, 0}, kCar, 0, kSolidMask, false, {0, 0, 0}},
        BoxCase{"OtherLayersDoNotCount", {30, 1, 0}, kCar, 0, kSolidMask, false, {0, 0, 0}},
        BoxCase{"AllLayers", {30, 1, 2.4f}, kCar, 0, engine::kAllLayers, true, {0, 0, 0.1f}},
        BoxCase{"EmptyMask", {0, 1, 0}, kCar, 0, 0, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
