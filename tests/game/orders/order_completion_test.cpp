// Completion of sites: the stored flag and design events, the decoration room's deferred
// unlock, the unlock chain rebuilt at a restart, and the staged model for each progress.
#include <gtest/gtest.h>

#include "engine/storage/analytics.h"
#include "game/decor/building_manager.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_room.h"
#include "game/decor/ui_manager.h"
#include "game/orders/building_create_effect.h"
#include "tests/game/orders/site_fixture.h"

namespace orders_test {
namespace {

using K = ResourceItemNameEnum;

// Drives order sites in a stepped test world, from the first delivery to the unlocking of the
// sites behind them. The fixture loads a vehicle, lets it enter a site and steps time; the tests
// then read the store, the design events and which objects are switched on. Unlock checks look
// inside a delay as well as after it, so the wait is tested along with the result. ChainTest links
// three sites whose stored flags must be set before they are built, and StageTest checks which
// model shows at a given progress.
class OrderCompletionTest : public SiteWorldTest {
 protected:
  void SetUp() override {
    SiteWorldTest::SetUp();
    MakeVehicle();
  }
  // Adding 0.5 before the cast rounds to the nearest whole step: a quotient of 14.9999 gives 15
  // steps, where plain truncation would give 14 and could end a wait just short of its event.
  void Run(float seconds) { Steps(static_cast<int>(seconds / kDt + 0.5f), kDt); }
  /// Delivers the whole order through the place and waits out the completion.
  void Deliver(const Site& site, ResourceItemNameEnum kind, int count) {
    // The goods go in before the vehicle enters, since the first piece is handed over on entry.
    // The wait allows 0.2 seconds a piece plus a margin of 0.1, so 2 pieces take 0.5 seconds, well
    // short of the two-second unlock delay.
    Load(kind, count);
    Enter(site);
    Run(0.2f * static_cast<float>(count) + 0.1f);
    Leave(site);
  }
};

TEST_F(OrderCompletionTest, PlainSiteStoresItsFlagSendsItsEventAndUnlocksAfterTwoSeconds) {
  engine::GameObject* sawmill = Make("Sawmill");
  Site house = MakeSite("house", {MakeOrder({{K::woodPlank, 2, 2}})}, SiteKind::Plain);
  Site workshop = MakeSite("workshop", {MakeOrder({{K::log, 2, 2}})}, SiteKind::Plain);
  workshop.completion->nextBuildings = {sawmill, house.root};
  // The successors were hidden at the start (the lists are set after the sites woke here).
  workshop.completion->LockSuccessors();
  ASSERT_FALSE(sawmill->activeSelf());

  Deliver(workshop, K::log, 2);
  // The event and the flag come with the completion itself, while the successors and the
  // construction object must stay as they were until the delay has passed.
  EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"workshop_opened"}));
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
  EXPECT_FALSE(sawmill->activeSelf());
  EXPECT_TRUE(workshop.construction->activeSelf());
  Run(2.0f);
  EXPECT_TRUE(sawmill->activeSelf());
  EXPECT_TRUE(house.root->activeSelf());
  EXPECT_FALSE(workshop.construction->activeSelf()) << "the handler hides its own object";
  EXPECT_TRUE(workshop.building->fbxList.back()->activeSelf()) << "the finished model stays";
  EXPECT_EQ(DesignEvents().size(), 1u);
}

TEST_F(OrderCompletionTest, CashBuildingWithARoomOpensItAndUnlocksWhenThePlayerLeavesTheView) {
  auto* buildings = Make("BuildingManager")->AddComponent<BuildingManager>();
  engine::GameObject* roomParent = Make("DecorRoomParent");
  auto* decor = Make("DecorManager")->AddComponent<DecorManager>();
  decor->decorRoomParent = roomParent;
  auto* ui = Make("UIManager")->AddComponent<UIManager>();
  ui->buildingManager = buildings;
  ui->decorManager = decor;
  ui->decorStartMenu = MakeInactive("DecorStartMenu");
  ui->gameObjecets = {Make("GameCanvas")};
  roomParent->SetActive(false);
  ui->decorObjects = {roomParent};
  DecorRoom* room = world().CreateTemplate("HouseRoom")->AddComponent<DecorRoom>();

  engine::GameObject* market = Make("MarketRuin");
  engine::GameObject* producer = Make("CashProducer");
  Site house = MakeSite("house", {MakeOrder({{K::stone, 1, 1}})}, SiteKind::CashBuilding);
  // The cast is unchecked and relies on SiteKind::CashBuilding giving the site an
  // OrderCompletion_Building; the room and the cash producer are set through that type.
  auto* completion = static_cast<OrderCompletion_Building*>(house.completion);
  completion->nextBuildings = {market};
  completion->decorRoom = room;
  completion->cashProducerObject = producer;
  completion->LockSuccessors();
  // The producer is not in nextBuildings, so it is hidden by hand; its check after the return then
  // shows that the deferred unlock switches it on.
  producer->SetActive(false);

  Deliver(house, K::stone, 1);
  // A cash building's event carries the running number of created buildings instead of the site's
  // name, so the first one ends in 1, the same as the stored count.
  EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"BuidingCreated_1"}));
  EXPECT_EQ(engine::Store::GetInt("CreatedBuilding_count"), 1);
  EXPECT_EQ(engine::Store::GetInt("house_isCompleted"), 1);
  EXPECT_FALSE(ui->IsDecorStartMenuActive());
  Run(2.0f);
  EXPECT_TRUE(ui->IsDecorStartMenuActive());
  EXPECT_TRUE(buildings->HasUnlockAction());
  EXPECT_FALSE(market->activeSelf()) << "the unlock waits for the decoration view";

  ui->HideDecorStartMenu();
  ui->DecorViewActivation();  // into the room
  EXPECT_FALSE(market->activeSelf());
  ui->DecorViewActivation();  // back to the map
  EXPECT_TRUE(market->activeSelf());
  EXPECT_TRUE(producer->activeSelf());
  EXPECT_FALSE(house.construction->activeSelf());
}

// A second building that completes while the first one's unlock waits adds its own: leaving
// the decoration view unlocks the successors of both, and none stays hidden for ever.
TEST_F(OrderCompletionTest, TwoBuildingsCompletingWhileAnUnlockWaitsBothUnlock) {
  auto* buildings = Make("BuildingManager")->AddComponent<BuildingManager>();
  engine::GameObject* roomParent = Make("DecorRoomParent");
  auto* decor = Make("DecorManager")->AddComponent<DecorManager>();
  decor->decorRoomParent = roomParent;
  auto* ui = Make("UIManager")->AddComponent<UIManager>();
  ui->buildingManager = buildings;
  ui->decorManager = decor;
  ui->decorStartMenu = MakeInactive("DecorStartMenu");
  ui->gameObjecets = {Make("GameCanvas")};
  roomParent->SetActive(false);
  ui->decorObjects = {roomParent};

  struct Built {
    Site site;
    engine::GameObject* next;
  };
  std::vector<Built> built;
  for (const char* name : {"house", "bakery"}) {
    Built b{MakeSite(name, {MakeOrder({{K::stone, 1, 1}})}, SiteKind::CashBuilding),
            Make(std::string(name) + "Next")};
    auto* completion = static_cast<OrderCompletion_Building*>(b.site.completion);
    completion->nextBuildings = {b.next};
    completion->decorRoom =
        world().CreateTemplate(std::string(name) + "Room")->AddComponent<DecorRoom>();
    completion->LockSuccessors();
    built.push_back(b);
  }
  // No view switch comes between the two rounds, so the bakery's unlock is handed over while the
  // house's is still waiting in the building manager.
  for (const Built& b : built) {
    Deliver(b.site, K::stone, 1);
    Run(2.0f);
  }
  EXPECT_TRUE(buildings->HasUnlockAction());
  EXPECT_FALSE(built[0].next->activeSelf());
  EXPECT_FALSE(built[1].next->activeSelf());

  ui->HideDecorStartMenu();
  ui->DecorViewActivation();
  ui->DecorViewActivation();  // back to the map: both unlocks run
  EXPECT_TRUE(built[0].next->activeSelf());
  EXPECT_TRUE(built[1].next->activeSelf());
  EXPECT_FALSE(buildings->HasUnlockAction());
}

// The three sites stay unset until Build runs. A test that needs stored flags seeds them before
// that call, because the sites read them as they come up.
class ChainTest : public OrderCompletionTest {
 protected:
  // workshop → house → kiln, as three sites of one scene; `build` wires the chain before the
  // sites wake, as a scene file does.
  void Build() {
    auto makeInactiveSite = [this](const std::string& name, SiteKind kind) {
      Site s = MakeSiteInactive(name, {MakeOrder({{K::log, 1, 1}})}, kind);
      return s;
    };
    workshop = makeInactiveSite("workshop", SiteKind::Plain);
    house = makeInactiveSite("house", SiteKind::CashBuilding);
    kiln = makeInactiveSite("kiln", SiteKind::Plain);
    workshop.completion->nextBuildings = {house.root};
    house.completion->nextBuildings = {kiln.root};
    // The sites are woken from the end of the chain, so a successor is already up when the site
    // that names it wakes and has to hide it again.
    for (Site* s : {&kiln, &house, &workshop})
      s->root->SetActive(true);
    Step(kDt);
  }
  // The 0.2 and 5 are spelled out to reach the last parameter; 5 is the number of models a site
  // has in the tests that leave it out.
  Site MakeSiteInactive(const std::string& name, std::vector<OrderInfo*> list, SiteKind kind) {
    return MakeSite(name, std::move(list), kind, 0.2f, 5, /*wake=*/false);
  }
  bool Open(const Site& s) const { return s.root->activeInHierarchy(); }
  Site workshop, house, kiln;
};

TEST_F(ChainTest, FreshStartShowsOnlyTheFirstSite) {
  Build();
  EXPECT_TRUE(Open(workshop));
  EXPECT_FALSE(Open(house));
  EXPECT_FALSE(Open(kiln));
}

TEST_F(ChainTest, RestartAfterCompletionsRebuildsTheChain) {
  engine::Store::SetInt("workshop_isCompleted", 1);
  engine::Store::SetInt("house_isCompleted", 1);
  Build();
  EXPECT_TRUE(Open(workshop));
  EXPECT_TRUE(Open(house));
  EXPECT_TRUE(Open(kiln));
  EXPECT_FALSE(workshop.construction->activeSelf());
  EXPECT_FALSE(house.construction->activeSelf());
  EXPECT_TRUE(kiln.construction->activeSelf());
  EXPECT_TRUE(house.building->fbxList.back()->activeSelf()) << "finished model at once";
}

TEST_F(ChainTest, AStoredCompletionBehindAnOpenSiteOpensNothing) {
  engine::Store::SetInt("house_isCompleted", 1);
  Build();
  EXPECT_TRUE(Open(workshop));
  EXPECT_FALSE(Open(house));
  EXPECT_FALSE(Open(kiln)) << "the house is locked, so what it unlocks stays locked";
  EXPECT_EQ(engine::Store::GetInt("house_isCompleted"), 1) << "stored progress is kept";

  // Once the workshop is finished, the house (already complete) opens its successors too.
  Deliver(workshop, K::log, 1);
  // The delivery and this run last 2.8 seconds together, too short for two delays of two seconds
  // in a row, so the finished house must open the kiln without a wait of its own.
  Run(2.5f);
  EXPECT_TRUE(Open(house));
  EXPECT_TRUE(Open(kiln));
}

// Counted from the delivery, the view is off at 2.4 seconds, on at 3.4 and off again at 5.4: it
// comes on a little after the site opens, not in the same step.
TEST_F(ChainTest, AnUnlockedSiteShowsItsFocusViewForTwoSeconds) {
  Build();
  engine::GameObject* view = MakeInactive("HouseView", house.root);
  house.completion->focusCamera = view;
  Deliver(workshop, K::log, 1);
  Run(2.1f);
  ASSERT_TRUE(Open(house));
  EXPECT_FALSE(view->activeSelf());
  Run(1.0f);
  EXPECT_TRUE(view->activeSelf());
  Run(2.0f);
  EXPECT_FALSE(view->activeSelf());
}

TEST_F(ChainTest, ARestartShowsNoFocusViewOfTheSitesItOpens) {
  // The workshop finished in an earlier run: the house opens at the start, without its view;
  // the first site, open from the start, shows none either.
  engine::Store::SetInt("workshop_isCompleted", 1);
  // Build creates the sites, so the views can be attached no earlier than after it. The opening is
  // therefore repeated by hand, by hiding the house and calling UnlockSuccessors directly.
  Build();
  engine::GameObject* view = MakeInactive("HouseView", house.root);
  engine::GameObject* firstView = MakeInactive("WorkshopView", workshop.root);
  workshop.completion->focusCamera = firstView;
  house.completion->focusCamera = view;
  house.root->SetActive(false);  // shown again as a start's rebuild shows it
  workshop.completion->UnlockSuccessors();
  ASSERT_TRUE(Open(house));
  Run(1.5f);
  EXPECT_FALSE(view->activeSelf());
  EXPECT_FALSE(firstView->activeSelf());
}

class StageTest : public OrderCompletionTest {};

TEST_F(StageTest, StageIndexForEachProgress) {
  Site site = MakeSite("hall", {MakeOrder({{K::brick, 100, 100}})}, SiteKind::Plain);
  // With five models the rows fit progress times 4, rounded down: 0.74 gives 2.96 and so model 2,
  // while 0.75 gives 3. Zero shows no model, and 1.2 is held at the last index, 4.
  const struct {
    float progress;
    int shown;  // -1: none
  } cases[] = {{0.0f, -1}, {0.01f, 0}, {0.25f, 1}, {0.5f, 2}, {0.74f, 2},
               {0.75f, 3}, {0.99f, 3}, {1.0f, 4},  {1.2f, 4}};
  for (const auto& c : cases) {
    site.building->FbxRefresh(c.progress);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(site.building->fbxList[static_cast<size_t>(i)]->activeSelf(), i == c.shown)
          << c.progress << " stage " << i;
  }
  // With a single model the last index is 0, so full progress must pick the same model that any
  // smaller progress would start with.
  Site single = MakeSite("shed", {MakeOrder({{K::brick, 1, 1}})}, SiteKind::Plain, 0.2f, 1);
  single.building->FbxRefresh(1.0f);
  EXPECT_TRUE(single.building->fbxList[0]->activeSelf());
}

TEST_F(StageTest, DeliveriesGrowTheModelAndBounceOnlyWhenTheStageChanges) {
  Site site = MakeSite("hall", {MakeOrder({{K::brick, 16, 16}})}, SiteKind::Plain);
  auto* effect = site.building->gameObject().AddComponent<BuildingCreateEffect>();
  effect->buildingCreate = site.building;
  effect->anim = site.building->gameObject().AddComponent<engine::Animation>();
  engine::AnimationClip bounce;
  bounce.SetName("BuildingCreate_bounce");
  bounce.length = 0.1f;
  effect->anim->clips.emplace_back(&bounce);
  effect->Awake();
  std::vector<engine::GameObject*> shown;
  // The event also fires when the stage stays the same, so this list counts steps, while the
  // animation checks tell the stage changes apart.
  site.building->OnChangeFbx.Add([&](engine::GameObject* m) { shown.push_back(m); });
  EXPECT_FALSE(site.building->fbxList[0]->activeSelf()) << "nothing built at 0";
  Load(K::brick, 16);
  Enter(site);
  EXPECT_TRUE(effect->anim->IsPlaying("BuildingCreate_bounce")) << "the first model bounces";
  Run(0.3f);  // two bricks: 1/16 and 2/16 both show the first stage
  EXPECT_FALSE(effect->anim->IsPlaying("BuildingCreate_bounce")) << "the same stage again";
  ASSERT_EQ(shown.size(), 2u);
  // Times 4, 1/16 and 2/16 give 0.25 and 0.5, both rounded down to 0; 4/16 gives exactly 1, which
  // is why the fourth brick brings the next model.
  EXPECT_EQ(shown[0], shown[1]);
  // The fourth brick reaches the second stage.
  ASSERT_LE(StepUntil([&] { return site.building->fbxList[1]->activeSelf(); }, 40), 40);
  EXPECT_TRUE(effect->anim->IsPlaying("BuildingCreate_bounce"));
  // Twelve bricks are left at 0.2 seconds a piece, about 2.4 seconds, so 3.5 covers them and the
  // completion.
  Run(3.5f);
  EXPECT_TRUE(site.building->fbxList[4]->activeSelf());
  EXPECT_EQ(shown.size(), 17u) << "one per step and one at completion";
}

}  // namespace
}  // namespace orders_test
