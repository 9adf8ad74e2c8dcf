// Delivery at an order place: the pace of steps, parts served together, cash paid from the
// inventory, at-once mode, and the pause while the player cannot drop resources.
#include <gtest/gtest.h>

#include "engine/input/haptics.h"
#include "game/shell/setting.h"
#include "tests/game/orders/site_fixture.h"

namespace orders_test {
namespace {

using K = ResourceItemNameEnum;

class OrderPlaceTest : public SiteWorldTest {
 protected:
  // The vehicle must exist before a test calls MakeSite, which hands the inventory to the site's
  // provider. The base SetUp comes first because it fills the catalogue that Load and GiveCash
  // draw from.
  void SetUp() override {
    SiteWorldTest::SetUp();
    MakeVehicle();
  }
  /// Runs frames of 0.02 s for `seconds`.
  void Run(float seconds) { Steps(static_cast<int>(seconds / kDt + 0.5f), kDt); }
};

// Entering takes a brick at once and then one every 0.2 s. Four bricks leave at 0, 0.2, 0.4 and
// 0.6 s, so 0.7 s empties the pile with 6 still missing. The second visit goes on from 6, because
// the order keeps its counts between visits.
TEST_F(OrderPlaceTest, FourOfTenBricksThenSixMoreFinishesOneDelayAfterTheLast) {
  Site site = MakeSite("workshop", {MakeOrder({{K::brick, 10, 10}})}, SiteKind::Plain, 0.2f);
  int completions = 0;
  site.manager->OnOrderCompletedEvent.Add([&] { ++completions; });
  Load(K::brick, 4);
  Enter(site);
  EXPECT_EQ(Missing(site, 0), 9) << "the first step comes at once";
  Run(0.7f);
  EXPECT_EQ(Missing(site, 0), 6);
  EXPECT_EQ(OnPile(K::brick), 0);
  // Taking an item off the pile must also count it out of the inventory, or the player would keep
  // bricks already delivered.
  EXPECT_EQ(inventory->GetItemAmount("brick"), 0);
  Run(1.0f);
  EXPECT_EQ(completions, 0) << "nothing left to take, but the order is not finished";
  Leave(site);

  Load(K::brick, 6);
  Enter(site);
  Run(1.0f);  // steps at 0, 0.2 … 1.0
  EXPECT_EQ(Missing(site, 0), 0);
  EXPECT_EQ(completions, 0) << "the completion waits one delay after the last item";
  Run(0.2f);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(engine::Store::GetInt("workshop_isCompleted") == 1);
}

TEST_F(OrderPlaceTest, DeliveryStepsAndTheCompletionBuzzOnlyWhileVibrationIsOn) {
  // The pulse record and the vibration flag are static and outlive a test, so both are set to a
  // known state before the site is built.
  engine::Haptics::ClearRecord();
  Setting::isVibrationOn = true;
  Site on = MakeSite("workshop", {MakeOrder({{K::brick, 2, 2}})}, SiteKind::Plain, 0.2f);
  Load(K::brick, 2);
  Enter(on);
  EXPECT_EQ(engine::Haptics::PulseCount(), 1) << "the first step comes at once";
  EXPECT_EQ(engine::Haptics::LastPulseMilliseconds(), Setting::kDeliveryPulse);
  // The second step falls at 0.2 s and the completion at 0.4 s. Stopping at 0.3 s and again at 0.5
  // s lands between the events, so each pulse is seen separately.
  Run(0.3f);
  EXPECT_EQ(engine::Haptics::PulseCount(), 2);
  Run(0.2f);
  EXPECT_EQ(engine::Store::GetInt("workshop_isCompleted"), 1);
  EXPECT_EQ(engine::Haptics::PulseCount(), 3) << "two steps and the completion";
  EXPECT_EQ(engine::Haptics::LastPulseMilliseconds(), Setting::kBuildingCompletedPulse);
  Leave(on);

  Setting::isVibrationOn = false;
  engine::Haptics::ClearRecord();
  Site off = MakeSite("shed", {MakeOrder({{K::brick, 2, 2}})}, SiteKind::Plain, 0.2f);
  Load(K::brick, 2);
  Enter(off);
  Run(3.0f);
  EXPECT_EQ(engine::Store::GetInt("shed_isCompleted"), 1);
  EXPECT_EQ(engine::Haptics::PulseCount(), 0) << "off means never";
  // Restored so that later tests find vibration on.
  Setting::isVibrationOn = true;
}

TEST_F(OrderPlaceTest, TwoPartsAreServedInTheSameStepAndItemsVanishAtThePanel) {
  Site site = MakeSite("house", {MakeOrder({{K::brick, 3, 3}, {K::log, 2, 2}})}, SiteKind::Plain);
  Load(K::log, 2);
  Load(K::brick, 3);
  Enter(site);
  EXPECT_EQ(Missing(site, 0), 2);
  EXPECT_EQ(Missing(site, 1), 1);
  // Five items were loaded and one step takes one for each open part, so three remain. The logs
  // lie under the bricks, so a part is served even when its items are not on top.
  EXPECT_EQ(pile->UsedCapacity(), 3);
  // The order is stored right after the step, with the counts already lowered. Leaving the game
  // between two steps therefore loses no delivery.
  EXPECT_EQ(
      engine::Store::GetString("house_orderString"),
      R"({"parts":[{"resourceType":0,"resourceCount_default":3,"currentResourceCount":2},)"
      R"({"resourceType":2,"resourceCount_default":2,"currentResourceCount":1}],"isLevelUp":false})");
  Run(0.2f);
  EXPECT_EQ(Missing(site, 0), 1);
  EXPECT_EQ(Missing(site, 1), 0);
  Run(2.0f);
  EXPECT_EQ(Missing(site, 0), 0);
  EXPECT_EQ(world().FindObjectsOfType<ResourceItem>().size(), 0u)
      << "every delivered item is destroyed when it lands";
}

// Cash is held as an amount in the inventory, not as items on the pile, so each step lowers the
// amount and creates an item just for the flight. Steps at 0, 0.2 and 0.4 s take 5 down to 2.
TEST_F(OrderPlaceTest, CashIsPaidOneByOneAsNewItemsFlyingFromTheVehicle) {
  Site site = MakeSite("shop", {MakeOrder({{K::cash, 3, 3}})}, SiteKind::Plain);
  GiveCash(5);
  Enter(site);
  EXPECT_EQ(Cash(), 4);
  ASSERT_EQ(world().FindObjectsOfType<ResourceItem>().size(), 1u);
  Run(0.4f);
  EXPECT_EQ(Cash(), 2);
  EXPECT_EQ(Missing(site, 0), 0);
  Run(1.0f);
  EXPECT_EQ(Cash(), 2) << "nothing more is taken once the part is done";
}

// In this mode a single step either serves the entire order or leaves everything untouched. With 5
// bricks and 29 cash even the bricks stay, although their own part could be filled.
TEST_F(OrderPlaceTest, AtOnceModeTakesWholePartsOnlyWhenEverythingIsThere) {
  struct Case {
    int bricks, cash;
    int missingBricks, missingCash, cashLeft;
  };
  const Case cases[] = {
      {5, 30, 0, 0, 0},    // all there: one step takes it all
      {5, 31, 0, 0, 1},    // exactly the missing amount is paid
      {5, 29, 5, 30, 29},  // one cash short: nothing moves (never credited beyond what is held)
      {4, 30, 5, 30, 30},  // one brick short
      {5, 1, 5, 30, 1},    // a single cash does not stand for thirty
  };
  for (const Case& c : cases) {
    // Each case reuses the key atOnce, so the order and completion stored by the case before must
    // go, or the new site would start from them.
    engine::Store::DeleteAll();
    Site site =
        MakeSite("atOnce", {MakeOrder({{K::brick, 5, 5}, {K::cash, 30, 30}})}, SiteKind::Plain);
    site.place->isGetAllResourceAtOnce = true;
    // GetLastItem takes the item off the pile, so the loop ends with an empty pile. Bricks and
    // cash left over from a refused case would otherwise add to the next one.
    while (pile->GetLastItem()) {
    }
    inventory->Remove("cash", Cash());
    Load(K::brick, c.bricks);
    GiveCash(c.cash);
    int completions = 0;
    site.manager->OnOrderCompletedEvent.Add([&] { ++completions; });
    Enter(site);
    EXPECT_EQ(Missing(site, 0), c.missingBricks) << c.bricks << "/" << c.cash;
    EXPECT_EQ(Missing(site, 1), c.missingCash) << c.bricks << "/" << c.cash;
    EXPECT_EQ(Cash(), c.cashLeft) << c.bricks << "/" << c.cash;
    // Longer than the 0.2 s delay, so a completion that is due has been reported by now.
    Run(0.3f);
    EXPECT_EQ(completions, c.missingBricks == 0 ? 1 : 0) << c.bricks << "/" << c.cash;
    Leave(site);
    world().DestroyImmediate(site.root);
  }
}

TEST_F(OrderPlaceTest, NothingLeavesWhileThePlayerCannotDrop) {
  Site site = MakeSite("kiln", {MakeOrder({{K::stone, 4, 4}})}, SiteKind::Plain);
  Load(K::stone, 4);
  // The flag is cleared before entering, because the first step comes with the enter itself.
  player->canDropResources = false;
  Enter(site);
  Run(1.0f);
  EXPECT_EQ(Missing(site, 0), 4);
  EXPECT_EQ(OnPile(K::stone), 4);
  player->canDropResources = true;
  Step(kDt);
  EXPECT_EQ(Missing(site, 0), 3) << "the waiting pass goes on by itself";
}

// The last log goes at 0.2 s and the completion is due at 0.4 s. Leaving in between cancels the
// wait but not the finished counts, so the next enter reports the completion at once, without a
// frame being run.
TEST_F(OrderPlaceTest, LeavingStopsThePassAndTheNextEnterReportsTheCompletion) {
  Site site = MakeSite("hall", {MakeOrder({{K::log, 2, 2}})}, SiteKind::Plain);
  int completions = 0;
  site.manager->OnOrderCompletedEvent.Add([&] { ++completions; });
  Load(K::log, 2);
  Enter(site);
  Run(0.2f);
  EXPECT_EQ(Missing(site, 0), 0);
  Leave(site);
  Run(1.0f);
  EXPECT_EQ(completions, 0);
  Enter(site);
  EXPECT_EQ(completions, 1);
}

TEST_F(OrderPlaceTest, CollidersWithoutAPileAndSitesWithoutOrdersTakeNothing) {
  Site site = MakeSite("odd", {MakeOrder({{K::log, 2, 2}})}, SiteKind::Plain);
  Load(K::log, 2);
  // The stranger carries a collider but no StackPlace, so there is nothing to take from, and it
  // must not be remembered as the one filling the order.
  engine::GameObject* stranger = Make("Stranger");
  auto* box = stranger->AddComponent<engine::BoxCollider>();
  site.placeTrigger->EnterTriggerEvent.Invoke(box);
  EXPECT_EQ(Missing(site, 0), 2);
  EXPECT_FALSE(site.place->orderFillerCollider);

  Site empty = MakeSite("empty", {}, SiteKind::Plain);
  // Without orders the current order is null. Missing would dereference it, so the checks below
  // look at the pile and the store instead.
  EXPECT_EQ(empty.manager->CurrentOrderInfo(), nullptr);
  Enter(empty);
  Run(0.5f);
  EXPECT_EQ(OnPile(K::log), 2);
  EXPECT_EQ(engine::Store::GetInt("empty_isCompleted"), 0);
}

}  // namespace
}  // namespace orders_test
