/*
 * Runs items through the collect state in a stepped test world and checks their path, their turn
 * and who is told of the arrival. Except in the pickup test, where a pile takes the item by
 * itself, and the test without a target, an item is put into an idle start with Idle, given a
 * target by Send, and stepped until its mover stops. Entering the state draws random spins from
 * the shared generator, so tests that depend on the turn seed it immediately before Send. On
 * arrival the item becomes a child of the target.
 */
#include "game/items/resource_stat_collect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/random.h"
#include "game/items/resource_item.h"
#include "game/stacking/resource_inventory.h"
#include "tests/game/items/item_fixture.h"

namespace {

using engine::Vector3;
using items_test::Near;
using Korvale::Stacking::StackTransform;

class CollectTest : public items_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    original = MakeTemplate("brick");
  }

  /// A station-made item at `position`, past its first frame, in no state.
  ResourceItem* Idle(const Vector3& position) {
    ResourceItem* item = Spawn(*original, position);
    // A step of zero time gets the first frame over with while the item is still exactly at the
    // requested position.
    Step(0);
    return item;
  }

  /// Sends `item` to `target` as the order places do: target, end listener, state change.
  static void Send(ResourceItem* item, StackTransform* target,
                   engine::Delegate<ResourceItem*> listener = {}) {
    // The state change must come last: entering the state starts the flight at once, and with no
    // target set by then it logs an error and the item stays put.
    item->resourceStat_Collect->SetStackable(target);
    item->resourceStat_Collect->AddToEndEvent(std::move(listener));
    item->ChangeState(item->resourceStat_Collect);
  }

  static bool Flying(const ResourceItem* item) { return item->splashObjectMovemenet->isMoveActive; }

  ResourceItem* original = nullptr;
};

/// A seed after which the collect entry draws a zero spin axis for the arc effects (so only
/// the item's own spin turns it), a non-zero own axis (i, j, k), and the factor m.
uint64_t SeedFor(int m) {
  for (uint64_t seed = 1; seed < 10000; ++seed) {
    engine::Rng probe;
    probe.Seed(seed);
    int draws[7];
    // The integer Range leaves out its upper bound, so a draw is -1 or 0. About 7 seeds in 128
    // meet all three conditions, which makes the search short.
    for (int& d : draws)
      d = probe.Range(-1, 1);
    // The order matters: the effects take the first three draws, the item's own axis the next
    // three and the factor the seventh.
    const bool helperStill = draws[0] == 0 && draws[1] == 0 && draws[2] == 0;
    const bool ownAxis = draws[3] != 0 || draws[4] != 0 || draws[5] != 0;
    if (helperStill && ownAxis && draws[6] == m) return seed;
  }
  // This marks the test as failed without stopping it, so a seed must still be returned.
  ADD_FAILURE() << "no seed found for m = " << m;
  return 1;
}

TEST_F(CollectTest, APickupAppendsCountsAndTheItemEndsInItsSlotAtZeroOffset) {
  StackPlace* pile = MakePile({0, 0.5f, 0}, 4);
  // The player's vehicle counts what its pile takes into the player's inventory.
  engine::GameObject* vehicle = MakeInactive("Vehicle");
  vehicle->transform().SetPosition({0, 1, 20});
  auto* inventory = vehicle->AddComponent<ResourceInventory>();
  auto* player = vehicle->AddComponent<PlayerManager>();
  player->stackPlace = pile;
  player->resourceInventory = inventory;
  vehicle->SetActive(true);
  std::vector<ResourceItem*> added;
  pile->OnAddResourceEvent.Add([&](ResourceItem* item) { added.push_back(item); });
  ResourceItem* item = original->Create(nullptr, {0.5f, 0.3f, 0.5f});
  // A tilted start gives the later check for zero local rotation something to prove.
  item->transform().SetEulerAngles({0, 40, 10});

  StepUntil([&] { return !added.empty(); }, 60);
  ASSERT_EQ(added, std::vector<ResourceItem*>{item});
  ASSERT_EQ(pile->UsedCapacity(), 1);
  EXPECT_EQ(inventory->GetItemAmount("brick"), 1);
  StackTransform* slot = SlotOf(item);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(item->resourceStat_Collect->destinationTransform.Get(), &slot->transform());
  // From here the mover alone places the item: a kinematic body ignores forces, and with its
  // trigger off no further pile can pick it up.
  EXPECT_TRUE(item->objectRigidBody->isKinematic());
  EXPECT_FALSE(item->resourceCollider->enabled());
  EXPECT_TRUE(Flying(item));

  bool scaled = false;
  const int frames = StepUntil(
      [&] {
        scaled |= item->transform().localScale().x > 1.2f;  // the scale effect is on
        return !Flying(item);
      },
      40);
  // 0.5 / 0.02 is 25 frames, with one frame of slack either way.
  EXPECT_GE(frames, 24);  // collectTime 0.5 s at 0.02 s a frame
  EXPECT_LE(frames, 26);
  EXPECT_TRUE(scaled);
  EXPECT_EQ(ParentOf(item), &slot->transform());
  EXPECT_TRUE(Near(item->transform().localPosition(), {0, 0, 0}));
  EXPECT_LT(engine::math::Angle(item->transform().localRotation(), engine::math::kIdentity), 0.01f);
  EXPECT_EQ(item->CurrentState().Get(), item->resourceStat_Collect.Get());

  // It rests in the slot and moves with the pile.
  Steps(20, kDt);
  // The item is a child of the slot, so moving the pile must carry it along without any flight
  // running.
  pile->transform().SetPosition({4, 0.5f, 0});
  Step(kDt);
  EXPECT_TRUE(Near(item->transform().position(), slot->transform().position()));
  EXPECT_EQ(pile->UsedCapacity(), 1);
}

TEST_F(CollectTest, OrderlyItemsAreSquaredOnArrivalOthersKeepTheirTurn) {
  for (const bool orderly : {true, false}) {
    SCOPED_TRACE(orderly ? "orderly" : "not orderly");
    // Set on the template before the spawn, so the new item starts with it.
    original->resourceStat_Collect->isOrderlyTransfrom = orderly;
    StackTransform* point = MakePoint("Point", {3, 0, 0});
    ResourceItem* item = Idle({0, 0, 0});
    // With all spin seeded away, only the arrival can change this quarter turn: squared gives 0
    // degrees, kept gives 90.
    item->transform().SetEulerAngles({0, 90, 0});
    engine::Random::InitState(SeedFor(0));  // no spin from the effects nor of its own
    Send(item, point);
    StepUntil([&] { return !Flying(item); }, 40);
    const float turn = engine::math::Angle(item->transform().rotation(), engine::math::kIdentity);
    EXPECT_NEAR(turn, orderly ? 0 : 90, 0.05f);
    world().DestroyImmediate(&item->gameObject());
  }
}

TEST_F(CollectTest, AFlightToAMovingSlotEndsAtTheSlotsLastPosition) {
  StackTransform* point = MakePoint("Point", {4, 0, 0});
  ResourceItem* item = Idle({0, 0, 0});
  // The two start values differ, so the comparison below fails if the listener never runs.
  Vector3 targetAtEnd{0, 0, 0}, itemAtEnd{-1, -1, -1};
  Send(item, point, [&](ResourceItem* arrived) {
    targetAtEnd = point->transform().position();
    itemAtEnd = arrived->transform().position();
  });
  for (int frame = 0; frame < 40 && Flying(item); ++frame) {
    // The slot moves before the step, so the arriving frame already sees its final position.
    point->transform().SetPosition(point->transform().position() + Vector3{0.1f, 0, 0.05f});
    EXPECT_TRUE(Near(item->splashObjectMovemenet->point_end(), point->transform().position()));
    Step(kDt);
  }
  ASSERT_FALSE(Flying(item));
  // About 25 moves of 0.1 take x from 4 to roughly 6.5.
  EXPECT_GT(targetAtEnd.x, 6);  // the slot moved a long way from where the flight began
  EXPECT_TRUE(Near(itemAtEnd, targetAtEnd));
  EXPECT_TRUE(Near(item->transform().position(), point->transform().position()));
  EXPECT_EQ(ParentOf(item), &point->transform());
}

TEST_F(CollectTest, SendingAnItemAgainRestartsFromWhereItIsAndOnlyTheSecondListenerRuns) {
  StackTransform* first = MakePoint("First", {4, 0, 0});
  StackTransform* second = MakePoint("Second", {-4, 0, 2});
  ResourceItem* item = Idle({0, 0, 0});
  int firstCalls = 0;
  std::vector<ResourceItem*> secondCalls;
  Send(item, first, [&](ResourceItem*) { ++firstCalls; });
  // 12 frames are 0.24 s, close to half of the 0.5 s flight.
  Steps(12, kDt);
  ASSERT_TRUE(Flying(item));
  const Vector3 midway = item->transform().position();
  EXPECT_GT(midway.y, 1);  // well up the arc

  // Entering the state the item is already in restarts the flight and replaces the pending
  // listener.
  Send(item, second, [&](ResourceItem* arrived) { secondCalls.push_back(arrived); });
  EXPECT_TRUE(Near(item->splashObjectMovemenet->point_start, midway));
  EXPECT_FLOAT_EQ(item->splashObjectMovemenet->time_current, 0);
  Steps(40, kDt);
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(secondCalls, std::vector<ResourceItem*>{item});
  EXPECT_EQ(ParentOf(item), &second->transform());
  EXPECT_TRUE(Near(item->transform().position(), {-4, 0, 2}));
}

TEST_F(CollectTest, AnEndListenerMaySendTheItemOnWithItsOwnListenerAndEffects) {
  StackTransform* first = MakePoint("First", {3, 0, 0});
  StackTransform* second = MakePoint("Second", {6, 0, 0});
  ResourceItem* item = Idle({0, 0, 0});
  int secondCalls = 0;
  Send(item, first, [&](ResourceItem* arrived) {
    Send(arrived, second, [&](ResourceItem*) { ++secondCalls; });
  });
  // The new parent is the sign of the first arrival. The second flight leaves it in place until
  // the item reaches the second point.
  StepUntil([&] { return ParentOf(item) == &first->transform(); }, 40);
  ASSERT_TRUE(Flying(item));  // on its way to the second point at once
  bool scaled = false;
  StepUntil(
      [&] {
        // Checks that finishing the first flight does not strip the effects of the flight its
        // listener has just started.
        scaled |= item->transform().localScale().x > 1.2f;
        return !Flying(item);
      },
      40);
  EXPECT_TRUE(scaled);
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(ParentOf(item), &second->transform());
}

TEST_F(CollectTest, TheOwnSpinIsZeroWhenMIsZeroAndRotationSpeedMaxOtherwise) {
  for (const int m : {0, -1}) {
    SCOPED_TRACE("m = " + std::to_string(m));
    original->resourceStat_Collect->rotationSpeedMax = 360;
    original->resourceStat_Collect->isOrderlyTransfrom = false;
    StackTransform* point = MakePoint("Point", {3, 0, 0});
    ResourceItem* item = Idle({0, 0, 0});
    const engine::Quaternion before = item->transform().rotation();

    engine::Random::InitState(SeedFor(m));
    Send(item, point);
    const Vector3 spin = item->resourceStat_Collect->rotateVec;
    // With the effects' axis at zero, the measured turn is the item's own spin alone.
    EXPECT_TRUE(Near(item->splashObjectHelper->rotationDir, {0, 0, 0}));
    Steps(5, kDt);
    const float turned = engine::math::Angle(item->transform().rotation(), before);
    if (m == 0) {
      EXPECT_TRUE(Near(spin, {0, 0, 0}));
      EXPECT_LT(turned, 0.01f);
    } else {
      // The axis is normalised before scaling: a draw of (-1, 0, -1) with m = -1 gives about
      // (254.6, 0, 254.6), of length 360.
      EXPECT_NEAR(engine::math::Magnitude(spin), 360, 1e-3f);
      EXPECT_GE(std::min({spin.x, spin.y, spin.z}), 0);  // components 0 or positive
      // Five frames of 0.02 s at 360 degrees a second make 36 degrees.
      EXPECT_NEAR(turned, 360 * 5 * kDt, 0.5f);
    }
    StepUntil([&] { return !Flying(item); }, 40);
    EXPECT_TRUE(Near(item->resourceStat_Collect->rotateVec, {0, 0, 0}));  // stops on arrival
    world().DestroyImmediate(&item->gameObject());
  }
}

TEST_F(CollectTest, EnteringWithoutATargetIsLoggedAndTheItemStays) {
  ResourceItem* item = Idle({1, 2, 3});
  item->ChangeState(item->resourceStat_Collect);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "items: brick: ResourceStat_Collect needs a TargetStackTransform on "
                             "ResourceStat_Collect.stackable; the item does not fly"));
  // 0.6 s is longer than a whole flight, so a late start would show as well.
  Steps(30, kDt);
  EXPECT_FALSE(Flying(item));
  EXPECT_TRUE(Near(item->transform().position(), {1, 2, 3}));
  EXPECT_EQ(ParentOf(item), nullptr);
}

}  // namespace
