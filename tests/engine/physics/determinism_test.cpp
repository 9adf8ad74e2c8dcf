#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

struct Outcome {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  std::vector<std::string> journal;
  std::vector<float> rayDistances;
};

/// A pile of mixed bodies falling onto a ground with a zone, a kinematic sweeper and rays,
/// stepped with uneven frame times; `bulletsIslands` runs Bullet's own island pass.
Outcome RunScene(int frameCount = 240, bool bulletsIslands = false) {
  Outcome out;
  auto world = std::make_unique<engine::World>();
  static_cast<engine::DynamicsWorld&>(engine::PhysicsSystem::Of(*world).bulletWorld())
      .bodiesOnlyIslands = !bulletsIslands;
  engine::GameObject* ground = world->CreateGameObject("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({30, 1, 30});

  engine::GameObject* zone = world->CreateGameObject("zone");
  zone->SetActive(false);
  zone->transform().SetPosition({0, 1, 0});
  auto* zoneBox = zone->AddComponent<engine::BoxCollider>();
  zoneBox->SetSize({3, 2, 3});
  zoneBox->SetIsTrigger(true);
  zone->AddComponent<Recorder>()->journal = &out.journal;
  zone->SetActive(true);

  std::vector<engine::Rigidbody*> bodies;
  for (int i = 0; i < 40; ++i) {
    engine::GameObject* go = world->CreateGameObject("b" + std::to_string(i));
    go->SetActive(false);
    go->transform().SetPosition({(i % 5) * 0.7f - 1.4f, 2 + i * 0.6f, (i / 5 % 3) * 0.6f - 0.6f});
    go->transform().SetEulerAngles({i * 17.0f, i * 31.0f, i * 7.0f});
    if (i % 3 == 0) {
      go->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    } else {
      auto* box = go->AddComponent<engine::BoxCollider>();
      box->SetSize({0.5f, 0.3f, 0.4f});
      if (i % 3 == 2) box->SetCenter({0.1f, 0, 0});  // a compound body
    }
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetMass(1 + i % 4);
    go->SetActive(true);
    body->SetAngularVelocity({0.1f * i, 0, 0});
    bodies.push_back(body);
  }

  engine::GameObject* sweeper = world->CreateGameObject("sweeper");
  sweeper->SetActive(false);
  sweeper->transform().SetPosition({-6, 0.5f, 0});
  sweeper->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 1, 6});
  sweeper->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  sweeper->SetActive(true);

  const float frames[] = {0.016f, 0.033f, 0.02f, 0.05f, 0.011f};
  for (int f = 0; f < frameCount; ++f) {
    sweeper->transform().Translate({0.04f, 0, 0});
    world->Step(frames[f % 5]);
    engine::RaycastHit hit;
    out.rayDistances.push_back(
        engine::Physics::Raycast({0.3f, 10, 0.2f}, {0, -1, 0}, hit, 20) ? hit.distance : -1);
  }
  for (engine::Rigidbody* b : bodies) {
    out.positions.push_back(b->transform().position());
    out.rotations.push_back(b->transform().rotation());
  }
  return out;
}

TEST(DeterminismTest, TheSameSceneTwiceEndsBitForBitTheSame) {
  engine::LogCapture quiet;
  const Outcome a = RunScene();
  const Outcome b = RunScene();
  ASSERT_EQ(a.positions.size(), b.positions.size());
  for (size_t i = 0; i < a.positions.size(); ++i) {
    EXPECT_EQ(a.positions[i], b.positions[i]) << i;
    EXPECT_EQ(a.rotations[i], b.rotations[i]) << i;
  }
  EXPECT_EQ(a.journal, b.journal);
  EXPECT_EQ(a.rayDistances, b.rayDistances);
  // The scene did something worth comparing.
  EXPECT_GT(a.journal.size(), 10u);
  EXPECT_LT(a.positions.back().y, 5);
}

// The island pass over the non-static bodies numbers them in the non-static list's order,
// which is the collision objects' order until a body leaves or parks: up to then the results
// are Bullet's own, bit for bit.
TEST(DeterminismTest, TheIslandPassOverBodiesGivesBulletsResults) {
  engine::LogCapture quiet;
  constexpr int kFrames = 60;  // the pile lands and tumbles; nothing sleeps yet
  const Outcome ours = RunScene(kFrames);
  const Outcome bullets = RunScene(kFrames, true);
  ASSERT_EQ(ours.positions.size(), bullets.positions.size());
  for (size_t i = 0; i < ours.positions.size(); ++i) {
    EXPECT_EQ(ours.positions[i], bullets.positions[i]) << i;
    EXPECT_EQ(ours.rotations[i], bullets.rotations[i]) << i;
  }
  EXPECT_EQ(ours.journal, bullets.journal);
  EXPECT_FALSE(ours.journal.empty());
}

}  // namespace
}  // namespace physics_test
