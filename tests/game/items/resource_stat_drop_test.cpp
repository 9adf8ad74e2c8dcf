#include "game/items/resource_stat_drop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "game/items/resource_item.h"
#include "tests/game/items/item_fixture.h"

namespace {

using engine::Vector3;
using items_test::Near;

class DropTest : public items_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    original = MakeTemplate("brick");
  }

  /// A dropped item at `position`, entered into its drop state (a frame of no time: no
  /// physics step yet, so the body still has its launch velocity).
  ResourceItem* Drop(const Vector3& position, bool againstPlayer) {
    ResourceItem* item = original->Create(nullptr, position);
    item->resourceStat_Drop->isDropAgainstPlayer = againstPlayer;
    Step(0);
    return item;
  }

  bool Lying(const ResourceItem* item) const {
    return item->CurrentState().Get() == item->resourceStat_Drop.Get();
  }

  ResourceItem* original = nullptr;
};

TEST_F(DropTest, LaunchPushesTowardTheVehicleOrAwayAndOnlyUpWhenItIsStraightAbove) {
  ResourceStat_Drop& drop = *original->resourceStat_Drop;
  drop.velocityPower = {3, 3};
  drop.yVelocityPower = {5, 5};
  drop.dropAngle = 0;
  struct Row {
    const char* what;
    Vector3 vehicle;
    bool againstPlayer;
    Vector3 launch;
  };
  const Row rows[] = {
      {"vehicle at +x, thrown toward it", {6, 1, 0}, false, {3, 5, 0}},
      {"vehicle at +x, thrown away", {6, 1, 0}, true, {-3, 5, 0}},
      {"vehicle at -z, thrown toward it", {0, 1, -4}, false, {0, 5, -3}},
      {"vehicle straight above", {0, 9, 0}, false, {0, 5, 0}},
      {"vehicle straight above, thrown away", {0, 9, 0}, true, {0, 5, 0}},
      // The direction is normalised in 3D: a height difference shortens the push.
      {"vehicle up and to the side", {3, 5, 0}, false, {1.8f, 5, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PlayerManager* player = MakePlayer(row.vehicle);
    ResourceItem* item = Drop({0, 1, 0}, row.againstPlayer);
    EXPECT_TRUE(Near(item->objectRigidBody->velocity(), row.launch));
    EXPECT_TRUE(Near(item->objectRigidBody->angularVelocity(), {0, 0, 0}));
    world().DestroyImmediate(&item->gameObject());
    world().DestroyImmediate(&player->gameObject());
  }
}

TEST_F(DropTest, LaunchDrawsSpeedHeightTurnAndSpinInsideTheirRanges) {
  ResourceStat_Drop& drop = *original->resourceStat_Drop;
  drop.velocityPower = {2, 4};
  drop.yVelocityPower = {4, 6};
  drop.dropAngle = 30;
  drop.angularPowerMax = 5;
  MakePlayer({10, 1, 0});
  bool sawTurnLeft = false, sawTurnRight = false;
  for (int i = 0; i < 40; ++i) {
    // The draws, in order: h, v, θ, then the three spin rates.
    engine::Rng probe = engine::Random::Shared();
    const float h = probe.Range(2.0f, 4.0f);
    const float v = probe.Range(4.0f, 6.0f);
    const float theta = probe.Range(-30.0f, 30.0f);
    const Vector3 spin{probe.Range(-5.0f, 5.0f), probe.Range(-5.0f, 5.0f),
                       probe.Range(-5.0f, 5.0f)};

    ResourceItem* item = Drop({0, 1, 0}, false);
    const Vector3 launch = item->objectRigidBody->velocity();
    const Vector3 expected = engine::math::AngleAxis(theta, engine::math::kUp) * Vector3{h, v, 0};
    EXPECT_TRUE(Near(launch, expected));
    EXPECT_TRUE(Near(item->objectRigidBody->angularVelocity(), spin));
    const float horizontal = std::hypot(launch.x, launch.z);
    EXPECT_GE(horizontal, 2 - 1e-4f);
    EXPECT_LE(horizontal, 4 + 1e-4f);
    EXPECT_GT(launch.x, 0);  // within 30° of the direction to the vehicle
    EXPECT_LE(std::abs(std::atan2(launch.z, launch.x)) * engine::math::kRad2Deg, 30 + 1e-3f);
    sawTurnLeft |= launch.z > 0.05f;
    sawTurnRight |= launch.z < -0.05f;
    world().DestroyImmediate(&item->gameObject());
  }
  EXPECT_TRUE(sawTurnLeft && sawTurnRight);
}

TEST_F(DropTest, WithoutAPlayerTheItemIsThrownStraightUpAndTheCauseIsLogged) {
  ResourceStat_Drop& drop = *original->resourceStat_Drop;
  drop.velocityPower = {3, 3};
  drop.yVelocityPower = {5, 5};
  ResourceItem* item = Drop({0, 1, 0}, false);
  EXPECT_TRUE(Near(item->objectRigidBody->velocity(), {0, 5, 0}));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "items: brick: ResourceStat_Drop needs a player for the launch "
                             "direction; the item is thrown straight up"));
}

TEST_F(DropTest, RandomRotationUsesWholeDegrees) {
  ResourceItem* item = original->Create(nullptr, {0, 1, 0});
  engine::Rng probe = engine::Random::Shared();
  const Vector3 degrees{static_cast<float>(probe.Range(0, 360)),
                        static_cast<float>(probe.Range(0, 360)),
                        static_cast<float>(probe.Range(0, 360))};
  item->resourceStat_Drop->RandomRotation();
  EXPECT_LT(engine::math::Angle(item->transform().rotation(), engine::math::Euler(degrees)), 0.01f);
}

TEST_F(DropTest, APileInsideTheTriggerFromTheStartTakesTheItemOnlyOnceTheDelayHasPassed) {
  MakePlayer({0, 1, 20});
  StackPlace* pile = MakePile({0, 0.5f, 0}, 4);
  ResourceItem* item = Drop({0, 0.3f, 0}, false);
  ASSERT_FALSE(item->resourceCollider->enabled());

  // 0.56 s: the trigger is still off, the pile overlapping it is not seen.
  Steps(28, kDt);
  EXPECT_FALSE(item->resourceCollider->enabled());
  EXPECT_TRUE(Lying(item));
  EXPECT_EQ(pile->UsedCapacity(), 0);

  // The delay passes: the trigger comes on over the pile, which is reported as an entry.
  const int frames = StepUntil([&] { return !Lying(item); }, 10);
  EXPECT_LE(frames, 4);
  ASSERT_EQ(pile->UsedCapacity(), 1);
  EXPECT_EQ(pile->stackedItems[0].Get(), item);
  EXPECT_EQ(item->CurrentState().Get(), item->resourceStat_Collect.Get());
  EXPECT_FALSE(item->resourceCollider->enabled());
}

TEST_F(DropTest, AFullPileIsIgnoredUntilItLeavesAndEntersAgain) {
  MakePlayer({0, 1, 20});
  StackPlace* pile = MakePile({0, 0.5f, 0}, 0);
  ResourceItem* item = Drop({0, 0.3f, 0}, false);
  Steps(40, kDt);  // past the delay: the full pile's entry was reported and ignored
  ASSERT_TRUE(item->resourceCollider->enabled());
  EXPECT_TRUE(Lying(item));

  // Room, while still overlapping: no new entry, no pickup.
  pile->ChangeCapacity(3);
  Steps(10, kDt);
  EXPECT_TRUE(Lying(item));
  EXPECT_EQ(pile->UsedCapacity(), 0);

  // Out and back in: a fresh entry takes the item.
  pile->transform().SetPosition({0, 0.5f, 10});
  Steps(3, kDt);
  EXPECT_TRUE(Lying(item));
  pile->transform().SetPosition({0, 0.5f, 0});
  StepUntil([&] { return !Lying(item); }, 5);
  EXPECT_EQ(pile->UsedCapacity(), 1);
  EXPECT_EQ(item->CurrentState().Get(), item->resourceStat_Collect.Get());
}

}  // namespace
