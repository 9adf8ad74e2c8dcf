/*
 * Checks how the player vehicle's manager ties its parts together: load changes on the pile drive
 * the top speed and the inventory by kind, finished buildings raise a stored count and send a
 * design event, and cash plays an effect. MakeRig wires the manager fully before it activates the
 * vehicle. Pile listeners run inside the calls that add or take an item, so those results are
 * checked without a step between, while the driver's restart needs a frame. NextRun replaces the
 * world but keeps the store and the analytics record, which lets a test follow saved progress into
 * a second run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/vehicle/player_rig.h"

// Describes the probe that player_rig.h declares. It stands outside the unnamed namespace because
// EnableProbe is declared at global scope.
BH_REFLECT(EnableProbe) {
  return engine::TypeBuilder<EnableProbe>("EnableProbe").Build();
}

namespace {

using playertest::kBaseSpeed;
using playertest::kCapacity;
using playertest::PlayerTest;
using playertest::Rig;

// An empty pile gives 10 × 1.2 = 12, a loaded one the plain 10, whether it holds one item or two.
TEST_F(PlayerTest, TopSpeedIsRaisedWhileThePileIsEmpty) {
  Rig r = MakeRig();
  EXPECT_FLOAT_EQ(r.manager->savedSpeed, kBaseSpeed) << "captured at creation";
  EXPECT_FLOAT_EQ(r.car->MaxForwardSpeed(), kBaseSpeed * 1.2f);

  ResourceItem* first = Item("brick");
  ASSERT_TRUE(r.pile->AddToStack(first));
  EXPECT_FLOAT_EQ(r.car->MaxForwardSpeed(), kBaseSpeed) << "in the same frame, no step";
  ASSERT_TRUE(r.pile->AddToStack(Item("log")));
  EXPECT_FLOAT_EQ(r.car->MaxForwardSpeed(), kBaseSpeed);

  // A change from outside lasts until the next change of the load.
  r.car->ChangeForwardSpeed(4);
  // GetLastItem takes the log off; with the brick left, the speed rule writes 10 over the 4 set
  // from outside.
  ASSERT_NE(r.pile->GetLastItem(), nullptr);
  EXPECT_FLOAT_EQ(r.car->MaxForwardSpeed(), kBaseSpeed) << "one item left";
  ASSERT_NE(r.pile->GetFromStack(first), nullptr);
  EXPECT_FLOAT_EQ(r.car->MaxForwardSpeed(), kBaseSpeed * 1.2f) << "unloading the last item";
  // Capturing again from the car would make the raise compound: 12 × 1.2 = 14.4.
  EXPECT_FLOAT_EQ(r.manager->savedSpeed, kBaseSpeed) << "captured once";
}

TEST_F(PlayerTest, PileChangesAreCountedInTheInventoryByKind) {
  Rig r = MakeRig();
  ResourceItem* brickKind = Item("brick");
  // The order matters: taking by kind removes the upper brick, which leaves brick, log, so the log
  // comes off next.
  for (const char* kind : {"brick", "log", "brick"})
    ASSERT_TRUE(r.pile->AddToStack(Item(kind)));
  EXPECT_EQ(r.inventory->GetItemAmount("brick"), 2);
  EXPECT_EQ(r.inventory->GetItemAmount("log"), 1);
  EXPECT_EQ(r.inventory->ItemsCount(), 3);

  ASSERT_NE(r.pile->GetFromStack(brickKind), nullptr);  // by kind: the template is not stacked
  EXPECT_EQ(r.inventory->GetItemAmount("brick"), 1);
  ResourceItem* top = r.pile->GetLastItem();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->resourceName, "log");
  EXPECT_EQ(r.inventory->GetItemAmount("log"), 0);
  EXPECT_EQ(r.inventory->GetItemAmount("brick"), 1);
  EXPECT_EQ(r.inventory->ItemsCount(), 1);
}

TEST_F(PlayerTest, PileListenersRunInWiringOrder) {
  Rig r = MakeRig();
  // The inventory already counts the item when the speed rule and the full sign run.
  std::vector<std::string> seen;
  r.pile->OnAddResourceEvent.Add([&](ResourceItem*) {
    // Before the add this would read 0/12; the probe was added last, so 1/10 shows that both
    // earlier listeners have run.
    seen.push_back(std::to_string(r.inventory->GetItemAmount("stone")) + "/" +
                   std::to_string(static_cast<int>(r.car->MaxForwardSpeed())));
  });
  ASSERT_TRUE(r.pile->AddToStack(Item("stone")));
  EXPECT_EQ(seen, std::vector<std::string>{"1/10"});
  EXPECT_EQ(r.pile->OnAddResourceEvent.Count(), 4) << "add, speed, full sign, the probe";
  EXPECT_EQ(r.pile->OnGetResourceEvent.Count(), 3) << "remove, speed, full sign";
}

TEST_F(PlayerTest, CompletedBuildingsCountAcrossRuns) {
  Rig first = MakeRig();
  first.manager->BuidingCreated();
  EXPECT_EQ(engine::Store::GetInt("CreatedBuilding_count", -1), 1);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], (engine::DesignEventRecord{"BuidingCreated_1", 0}));

  NextRun();  // the store stays; the world is new
  Rig second = MakeRig();
  second.manager->BuidingCreated();
  EXPECT_EQ(engine::Store::GetInt("CreatedBuilding_count", -1), 2);
  // The analytics record outlives the world too, so the first run's event is still at index 0.
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1], (engine::DesignEventRecord{"BuidingCreated_2", 0}));
}

// A stored count below 0 reads as none (one line); at the int range's end the count stays
// there rather than wrapping to a negative count in the design event.
TEST_F(PlayerTest, AStoredBuildingCountOutOfRangeNeitherWrapsNorGoesNegative) {
  struct Case {
    int32_t stored;
    const char* event;
    bool logged;
  };
  // 2147483646 + 1 just fits, while the next case is already at the limit and stays there. The
  // lowest int is written as a subtraction because 2147483648 does not fit an int. A negative
  // count starts again from 0, so the building becomes number 1.
  const Case cases[] = {{2147483646, "BuidingCreated_2147483647", false},
                        {2147483647, "BuidingCreated_2147483647", false},
                        {-2147483647 - 1, "BuidingCreated_1", true},
                        {-1, "BuidingCreated_1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Store::SetInt("CreatedBuilding_count", c.stored);
    log().Clear();
    NextRun();
    Rig rig = MakeRig();
    // Events pile up across the cases, as the analytics record is not replaced, so the growth is
    // compared and not the total.
    const size_t before = Events().size();
    rig.manager->BuidingCreated();
    ASSERT_EQ(Events().size(), before + 1);
    EXPECT_EQ(Events().back(), (engine::DesignEventRecord{c.event, 0}));
    EXPECT_EQ(log().Lines().size(), c.logged ? 1u : 0u) << ::testing::PrintToString(log().Texts());
  }
}

TEST_F(PlayerTest, FirstManagerStaysTheInstanceUntilDestroyed) {
  Rig first = MakeRig("First");
  EXPECT_EQ(PlayerManager::instance, first.manager);
  EXPECT_EQ(PlayerLocator::Get(), static_cast<Player*>(first.manager));
  Rig second = MakeRig("Second");
  EXPECT_EQ(PlayerManager::instance, first.manager) << "the first created stays";
  EXPECT_EQ(PlayerLocator::Get(), static_cast<Player*>(first.manager)) << "located likewise";
  // The second still wires its own vehicle.
  ASSERT_TRUE(second.pile->AddToStack(Item("brick")));
  EXPECT_EQ(second.inventory->GetItemAmount("brick"), 1);
  EXPECT_EQ(first.inventory->GetItemAmount("brick"), 0);
  EXPECT_FLOAT_EQ(second.car->MaxForwardSpeed(), kBaseSpeed);
  EXPECT_FLOAT_EQ(first.car->MaxForwardSpeed(), kBaseSpeed * 1.2f);

  world().DestroyImmediate(first.root);
  EXPECT_FALSE(PlayerManager::instance) << "a destroyed manager counts as absent";
  EXPECT_FALSE(PlayerManager::instance == second.manager) << "no re-election by itself";
  EXPECT_EQ(PlayerLocator::Get(), nullptr);
  Rig third = MakeRig("Third");
  EXPECT_EQ(PlayerManager::instance, third.manager) << "the next one created takes the place";
  EXPECT_EQ(PlayerLocator::Get(), static_cast<Player*>(third.manager));
  // Set after creation and unlike the rig's {40, 0, 0}, so the locator has to read the live
  // fields.
  third.manager->cameraOffsetAngle = {10, 20, 30};
  third.manager->canHit = false;
  EXPECT_EQ(PlayerLocator::Get()->CameraOffsetAngle(), engine::Vector3(10, 20, 30));
  EXPECT_FALSE(PlayerLocator::Get()->CanHit());
  EXPECT_EQ(&PlayerLocator::Get()->PlayerTransform(), &third.manager->transform());
}

TEST_F(PlayerTest, DestroyedManagerIsNoLongerCalledByThePile) {
  Rig r = MakeRig();
  // Only the component goes; the rest of the rig stays. Without it nothing counts the item, and
  // the car keeps the 12 set while the pile was empty.
  world().DestroyImmediate(r.manager);
  ASSERT_TRUE(r.pile->AddToStack(Item("brick")));
  EXPECT_EQ(r.inventory->GetItemAmount("brick"), 0);
  EXPECT_FLOAT_EQ(r.car->MaxForwardSpeed(), kBaseSpeed * 1.2f);
  EXPECT_EQ(r.pile->OnAddResourceEvent.Count(), 1) << "only the full sign listens";
}

TEST_F(PlayerTest, DriverObjectRestartsBeforeTheFirstFrame) {
  Rig r = MakeRig();
  // One enable comes from activating the rig; the first frame adds one disable and one enable.
  EXPECT_EQ(r.driver->enables, 1);
  EXPECT_EQ(r.driver->disables, 0);
  Step(0.02f);
  EXPECT_EQ(r.driver->enables, 2);
  EXPECT_EQ(r.driver->disables, 1);
  EXPECT_TRUE(r.driver->gameObject().activeSelf());
  Steps(3, 0.02f);
  EXPECT_EQ(r.driver->enables, 2) << "once only";
}

TEST_F(PlayerTest, AddCashPlaysTheEffectAndCountsOnTheIndicator) {
  Rig r = MakeRig();
  Step(0.02f);
  // The rig turns playOnAwake off, so the effect seen playing below comes from AddCash.
  EXPECT_FALSE(r.cashFx->isPlaying());
  r.manager->AddCash();
  EXPECT_TRUE(r.cashFx->isPlaying());
  EXPECT_EQ(r.cashSign->cashCount, 1);
  EXPECT_TRUE(r.cashSign->gameObject().activeSelf());
}

// Content cannot leave these fields empty (they are required); a manager made in code may.
TEST_F(PlayerTest, EmptyDesignerFieldsBreakNothing) {
  engine::GameObject* bare = MakeInactive("Bare");
  auto* manager = bare->AddComponent<PlayerManager>();
  bare->SetActive(true);
  Steps(3, 0.02f);
  manager->AddCash();
  manager->ChangeCarSpeed(nullptr);
  manager->BuidingCreated();
  EXPECT_EQ(engine::Store::GetInt("CreatedBuilding_count"), 1);
  // The message is evaluated only on failure, when there is at least one line to index.
  EXPECT_TRUE(log().Lines().empty()) << log().Lines()[0].text;
}

TEST_F(PlayerTest, FullyWiredRigLogsNothing) {
  MakeRig();
  Steps(5, 0.02f);
  EXPECT_TRUE(log().Lines().empty()) << (log().Lines().empty() ? "" : log().Lines()[0].text);
}

}  // namespace
