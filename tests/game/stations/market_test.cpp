// The market, the cash pickup point, a cash producer and the market's unlock, driven with a
// vehicle pile moved in and out of their volumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/orders/order_manager.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/resource_inventory.h"
#include "game/stations/cash_collect.h"
#include "game/stations/cash_producer_manager.h"
#include "game/stations/sell_market.h"
#include "game/stations/sell_pack_manager.h"
#include "game/vehicle/canvas_control_cash_collection.h"
#include "game/vehicle/player_manager.h"
#include "tests/game/stations/station_fixture.h"

namespace {

using Korvale::Stacking::StackTransform;
using Strings = std::vector<std::string>;

// The overfull-pile test asserts that this text is absent from the log, so it has to match the
// logged wording exactly or that check passes for nothing.
constexpr const char* kFullLine = "ERROR: better to check AVAILABILITY before this";
constexpr engine::Vector3 kCounter{-4, 0, 0};
constexpr engine::Vector3 kPickup{4, 0, 0};

class MarketTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    // The current store is shared by the whole process. An in-memory one keeps what a test stores
    // out of the other tests and off the disk.
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    cashKind = MakeTemplate("cash");
    logKind = MakeTemplate("log");
    brick = MakeTemplate("brick");
    vehicle->gameObject().AddComponent<StackTransform>();  // where collected cash flies
  }
  void TearDown() override {
    // The world goes first, so that objects being destroyed can still reach a current store.
    world_.reset();
    engine::Store::SetCurrent(nullptr);
  }

  /// The market: counter volume, drop point, cash pile with its pickup volume beside it.
  void BuildMarket(int cashCapacity = 40,
                   engine::AnimationCurve curve = engine::AnimationCurve::Constant(0, 1, 0.25f)) {
    // The root stays inactive until its fields are set, so the market wakes with its pile, drop
    // point and counter helper already in place.
    engine::GameObject* root = MakeInactive("Market");
    market = root->AddComponent<SellMarket>();
    engine::GameObject* counter = MakeVolume("Counter", kCounter);
    counter->transform().SetParent(&root->transform(), true);
    auto* counterHelper = counter->AddComponent<TriggerHelper>();
    // The root above it is still inactive, so the counter comes alive together with the market and
    // not here.
    counter->SetActive(true);
    engine::GameObject* drop = Make("DropPoint", root);
    drop->transform().SetLocalPosition({0, 1, 2});
    engine::GameObject* pileObject = Make("CashPile", root);
    pileObject->transform().SetLocalPosition({2, 0, 2});
    cashPile = pileObject->AddComponent<StackPlace>();
    cashPile->rows = cashPile->cols = 2;
    cashPile->maxCapacity = cashCapacity;
    // The curve is flat, so its value is the wait between two sales whatever the progress: 0.25 s
    // by default, 0 for one sale a frame.
    market->collectResourceCurve = curve;
    market->deployTransform = drop->AddComponent<StackTransform>();
    market->resourceItem_cash = cashKind;
    market->cashStackPlace = cashPile;
    market->cashDropPoint = &drop->transform();
    market->inputTriggerHelper = counterHelper;
    root->SetActive(true);
    // Names are recorded instead of pointers because sold items are destroyed before the tests
    // compare the list.
    vehicle->OnGetResourceEvent.Add(
        [this](ResourceItem* item) { sold.push_back(item->resourceName); });
  }

  /// The player (its inventory and cash counter) and a pickup point at the cash pile.
  void BuildPickup(bool withInventory = true) {
    // BuildMarket has to run first: the pickup takes over cashPile, which is null until then.
    engine::GameObject* playerObject = MakeInactive("Player");
    inventory = playerObject->AddComponent<ResourceInventory>();
    auto* player = playerObject->AddComponent<PlayerManager>();
    engine::GameObject* sign = Make("CashSign", playerObject);
    sign->AddComponent<engine::RectTransform>();
    cashSign = sign->AddComponent<CanvasControl_CashCollection>();
    cashSign->amountText = Make("Amount", sign)->AddComponent<engine::Text>();
    cashSign->anim = sign->AddComponent<engine::Animation>();
    player->canvasControl_CashCollection = cashSign;
    player->resourceInventory = inventory;
    // The player wakes before the pickup does. A pickup without an inventory searches the scene
    // while it is being activated, and must find this one there.
    playerObject->SetActive(true);

    engine::GameObject* volume = MakeVolume("Pickup", kPickup);
    auto* helper = volume->AddComponent<TriggerHelper>();
    pickup = volume->AddComponent<CashCollect>();
    pickup->triggerHelper = helper;
    pickup->stackPlace = cashPile;
    pickup->collectResourceCurve = engine::AnimationCurve::Constant(0, 1, 0.1f);
    pickup->resourceItem = cashKind;
    // Otherwise the field stays null, which is the case that makes the pickup warn and search for
    // itself.
    if (withInventory) pickup->resourceInventory = inventory;
    volume->SetActive(true);
    inventory->OnResourceChangeEvent.Add([this](ResourceItem* item, int32_t amount) {
      counted.push_back({item->resourceName, amount});
    });
  }

  /// Cash items put straight into the cash pile, already at rest.
  void StockCash(int count) {
    // Nothing here asks the pile for room, so count must not exceed its free cells.
    for (int i = 0; i < count; ++i) {
      ResourceItem* item = Spawn(*cashKind, cashPile->transform().position());
      cashPile->AddToStack(item);
      item->SetInitialState(item->resourceStat_Collect);
    }
    // The world runs on for 0.6 s here, so stock the pile before moving the vehicle into a volume;
    // otherwise selling or collecting would already be under way when the test starts to measure.
    Steps(30);
  }

  ResourceItem *cashKind = nullptr, *logKind = nullptr, *brick = nullptr;
  SellMarket* market = nullptr;
  StackPlace* cashPile = nullptr;
  ResourceInventory* inventory = nullptr;
  CanvasControl_CashCollection* cashSign = nullptr;
  CashCollect* pickup = nullptr;
  Strings sold;
  std::vector<std::pair<std::string, int32_t>> counted;
};

// The last kind loaded is on top, so log, log, brick, log sells as log, brick, log, log. The four
// sales are 0.25 s apart and span about 0.75 s; the rest of the 100 steps (2 s) is left for the
// flights.
TEST_F(MarketTest, SellsFromTheTopAndPaysOneCashItemPerItem) {
  BuildMarket();
  Load(*vehicle, {logKind, logKind, brick, logKind});
  MoveVehicle(kCounter);
  Steps(100);
  EXPECT_EQ(sold, (Strings{"log", "brick", "log", "log"}));
  EXPECT_FALSE(vehicle->HasAnyItem());
  EXPECT_EQ(KindsIn(*cashPile), (Strings{"cash", "cash", "cash", "cash"}));
  EXPECT_EQ(CountOfKind("log") + CountOfKind("brick"), 0) << "sold items are destroyed";
  // Being a child of its own cell shows that the cash has landed, not merely that the pile lists
  // it.
  for (const auto& cash : cashPile->stackedItems)
    EXPECT_EQ(ParentOf(cash.Get()), &SlotOf(cash.Get())->transform());
}

// freeCells is what remains after two cash items are stocked; sells tells whether the first frame
// at the counter takes a log.
struct MarginCase {
  int freeCells;
  bool sells;
};

class MarketMarginTest : public MarketTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(MarketMarginTest, SellsOnlyWhileMoreThanTenCellsAreFree) {
  // The two extra cells are filled by the stock. With freeCells 11 the pile holds 2 of 13 and a
  // log is sold; with 10 it holds 2 of 12 and none is.
  BuildMarket(/*cashCapacity=*/GetParam().freeCells + 2);
  StockCash(2);
  Load(*vehicle, {logKind, logKind});
  MoveVehicle(kCounter);
  // One step is enough for the entry and a first sale, while the second would have to wait 0.25 s.
  // Hence 2 drops to 1 and not to 0.
  Step();
  EXPECT_EQ(vehicle->UsedCapacity(), GetParam().sells ? 1 : 2);
}

// 11 and 10 sit on either side of the limit. The free cell count is also the test's name, and
// names must be unique, so a further case needs a different count.
INSTANTIATE_TEST_SUITE_P(FreeCells, MarketMarginTest,
                         ::testing::Values(MarginCase{11, true}, MarginCase{10, false},
                                           MarginCase{3, false}),
                         [](const auto& info) { return std::to_string(info.param.freeCells); });

TEST_F(MarketTest, AFingerOnTheScreenPausesSellingButNotCollecting) {
  BuildMarket();
  BuildPickup();
  StockCash(3);
  Load(*vehicle, {logKind, logKind});
  FingerDown();
  MoveVehicle(kCounter);
  Steps(30);
  EXPECT_EQ(vehicle->UsedCapacity(), 2) << "nothing is sold under the finger";
  FingerUp();
  Step();
  EXPECT_EQ(vehicle->UsedCapacity(), 1);

  FingerDown();
  MoveVehicle(kPickup);
  Steps(60);
  // The 3 are the stocked items; the cash paid for the log sold just before is not part of the
  // expected count.
  EXPECT_EQ(inventory->GetItemAmount("cash"), 3) << "the finger does not stop the pickup";
}

TEST_F(MarketTest, EachCollectedCashItemCountsOneAndPlaysTheEffectOnce) {
  BuildMarket();
  BuildPickup();
  StockCash(3);
  MoveVehicle(kPickup);
  Steps(60);
  // Three events of amount 1 are expected, not a single event of 3 and not the running total 1, 2,
  // 3.
  EXPECT_EQ(counted,
            (std::vector<std::pair<std::string, int32_t>>{{"cash", 1}, {"cash", 1}, {"cash", 1}}));
  EXPECT_EQ(inventory->GetItemAmount("cash"), 3);
  EXPECT_EQ(cashSign->cashCount, 3);
  EXPECT_FALSE(cashPile->HasAnyItem());
  EXPECT_EQ(CountOfKind("cash"), 0) << "collected cash is destroyed";
}

TEST_F(MarketTest, LeavingThePickupStopsItAndAColliderWithoutAPointStartsNothing) {
  BuildMarket();
  BuildPickup();
  StockCash(4);
  MoveVehicle(kPickup);
  Step();
  // The vehicle leaves one step after entering, well inside the 0.1 s (5 steps) before the next
  // take, so only one of the four items has left the pile.
  MoveVehicle(kAway);
  Steps(60);
  EXPECT_EQ(inventory->GetItemAmount("cash"), 1) << "the item in flight still arrives";
  EXPECT_EQ(cashPile->UsedCapacity(), 3);

  // A second pile on the vehicle's layer, but with no point for cash to fly to.
  StackPlace* other = MakePile(kAway, 10, {1, 1, 1});
  other->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  // One step outside lets the physics know the new collider there, so that the move that follows
  // is an entry into the pickup volume.
  Step();
  other->transform().SetPosition(kPickup);
  // 30 steps are 0.6 s, long enough for several takes at 0.1 s each if collecting had wrongly
  // begun.
  Steps(30);
  EXPECT_EQ(cashPile->UsedCapacity(), 3);
}

TEST_F(MarketTest, APickupWithoutAnInventoryWarnsAndUsesTheScenesFirst) {
  BuildMarket();
  BuildPickup(/*withInventory=*/false);
  // Checked without a step in between: the warning and the search both happen during activation.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, "ERROR: resourceInventory is NULL"));
  EXPECT_EQ(pickup->resourceInventory.Get(), inventory);
  StockCash(1);
  MoveVehicle(kPickup);
  Steps(40);
  EXPECT_EQ(inventory->GetItemAmount("cash"), 1);
}

TEST_F(MarketTest, CashThatFindsThePileFullWaitsAndJoinsWhenCollected) {
  // One sale a frame: all 15 are sold before the first cash item lands (a flight takes 25
  // frames), so 15 cash items come for 12 cells.
  BuildMarket(/*cashCapacity=*/12, engine::AnimationCurve::Constant(0, 1, 0));
  BuildPickup();
  // Raised before loading so that the vehicle has a cell for each of the 15 logs.
  vehicle->maxCapacity = 15;
  std::vector<const ResourceItem*> load(15, logKind);
  Load(*vehicle, load);
  MoveVehicle(kCounter);
  // Selling needs more than ten free cells, and the empty pile keeps showing 12 because cash in
  // flight has not joined it. That is how 15 sales get through: 12 items then land and 3 wait.
  Steps(60);
  EXPECT_FALSE(vehicle->HasAnyItem());
  EXPECT_EQ(cashPile->UsedCapacity(), 12);
  EXPECT_EQ(market->WaitingCashCount(), 3u);
  EXPECT_FALSE(log().Contains(kFullLine));

  MoveVehicle(kPickup);
  // Fifteen takes 0.1 s apart need about 75 steps and the last flight 25 more, so 200 leave ample
  // time. Each of the first takes frees a cell for a waiting item.
  Steps(200);
  EXPECT_EQ(inventory->GetItemAmount("cash"), 15) << "no cash was lost";
  EXPECT_EQ(market->WaitingCashCount(), 0u);
}

class CashProducerTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    engine::GameObject* root = MakeInactive("House");
    producer = root->AddComponent<CashProducerManager>();
    pile = Make("CashPile", root)->AddComponent<StackPlace>();
    pile->rows = pile->cols = 2;
    pile->maxCapacity = 2;
    producer->createDelay = 3;
    producer->resourceItem = MakeTemplate("cash");
    producer->stackPlace = pile;
    // Added before the root is activated, so no beat can pass uncounted.
    producer->OnCashProduceEvent.Add([this] { ++produced; });
    root->SetActive(true);
  }
  // Adding a half rounds to the nearest step instead of cutting off: 2.9 s at 0.02 s a step must
  // give 145, even if the float division lands just below it.
  void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

  CashProducerManager* producer = nullptr;
  StackPlace* pile = nullptr;
  int produced = 0;
};

// The beats fall at 3, 6, 9 and 12 s, and the checks just before or after them. The one at 9 s
// finds both cells taken; the cell freed at 9.1 s is still empty at 10.6 s and is filled by the
// beat at 12 s.
TEST_F(CashProducerTest, OneCashEveryIntervalAndAFullPileSkipsTheBeat) {
  Seconds(2.9f);
  EXPECT_EQ(pile->UsedCapacity(), 0);
  Seconds(0.2f);
  EXPECT_EQ(pile->UsedCapacity(), 1);
  EXPECT_EQ(produced, 1);
  Seconds(3);
  EXPECT_EQ(pile->UsedCapacity(), 2);
  Seconds(3);  // full: nothing made, nothing raised
  EXPECT_EQ(produced, 2);
  // GetLastItem takes the item out of the pile but leaves the object in the world, so the test
  // hides it.
  pile->GetLastItem()->gameObject().SetActive(false);
  Seconds(1.5f);
  EXPECT_EQ(pile->UsedCapacity(), 1) << "the next try waits for the beat";
  Seconds(1.5f);
  EXPECT_EQ(pile->UsedCapacity(), 2);
  EXPECT_EQ(produced, 3);
}

// Two of the three seconds have passed when the producer is disabled. Had that time been kept,
// cash would come 1 s after enabling; instead nothing is there at 2.9 s and one item is at 3.1 s.
TEST_F(CashProducerTest, EnablingAgainStartsAFreshInterval) {
  Seconds(2);
  producer->SetEnabled(false);
  EXPECT_FALSE(producer->createCashTask);
  Seconds(5);
  EXPECT_EQ(produced, 0);
  producer->SetEnabled(true);
  Seconds(2.9f);
  EXPECT_EQ(produced, 0);
  Seconds(0.2f);
  EXPECT_EQ(produced, 1);
}

class MarketUnlockTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  }
  void TearDown() override {
    world_.reset();
    engine::Store::SetCurrent(nullptr);
  }
  /// The market's unlock with its two objects and a mission (no orders needed for these tests).
  void Build() {
    // What is in the store when this runs decides the starting state, so a test that needs a
    // stored value sets it before calling.
    engine::GameObject* root = MakeInactive("MarketPack");
    market = Make("Market", root);
    ruin = Make("Ruin", root);
    mission = Make("Mission", root)->AddComponent<OrderManager>();
    mission->saveKey = "marketMission";
    unlock = root->AddComponent<SellPackManager>();
    unlock->sellMarketOrderObject = market;
    unlock->destructableBuildingObject = ruin;
    unlock->missionOrderManager = mission;
    unlock->saveKey = "market";
    root->SetActive(true);
    Step();
  }
  /// A new process: a fresh World over the same store.
  void Restart() {
    // The old objects die with their world, and Build then points the four fields at new ones. The
    // base SetUp is called on purpose: this class's own would open an empty store and lose the
    // saved unlock.
    world_ = std::make_unique<engine::World>();
    StationTest::SetUp();
    Build();
  }

  engine::GameObject *market = nullptr, *ruin = nullptr;
  OrderManager* mission = nullptr;
  SellPackManager* unlock = nullptr;
};

TEST_F(MarketUnlockTest, TheRuinStandsUntilTheMissionIsDoneAndTheUnlockSurvivesARestart) {
  Build();
  EXPECT_FALSE(market->activeSelf());
  EXPECT_TRUE(ruin->activeSelf());
  // Starting locked writes nothing; the key appears only once the mission is completed.
  EXPECT_FALSE(engine::Store::HasKey("market_isCompleted"));

  // The event is raised by hand in place of real orders. The checks follow without a step, so
  // storing the 1 and swapping the two objects must happen inside this call.
  mission->OnOrderCompletedEvent.Invoke();
  EXPECT_EQ(engine::Store::GetInt("market_isCompleted"), 1);
  EXPECT_TRUE(market->activeSelf());
  EXPECT_FALSE(ruin->activeSelf());

  Restart();
  EXPECT_TRUE(market->activeSelf()) << "shown from the first frame";
  EXPECT_FALSE(ruin->activeSelf());
  EXPECT_FALSE(mission->OnOrderCompletedEvent.HasListeners()) << "the mission is not heard";
}

TEST_F(MarketUnlockTest, AnotherStoredNumberIsNotAnUnlock) {
  // The key exists but holds 2. Testing for its presence, or for any value but zero, would unlock
  // the market here; only 1 may.
  engine::Store::SetInt("market_isCompleted", 2);
  Build();
  EXPECT_FALSE(market->activeSelf());
  EXPECT_TRUE(ruin->activeSelf());
}

}  // namespace
