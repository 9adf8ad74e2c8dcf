// The order panel: elements per part, finished parts, opening and closing with the bounce.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "game/orders/simple_canvas_activation.h"
#include "tests/game/orders/site_fixture.h"

namespace orders_test {
namespace {

using K = ResourceItemNameEnum;

// Builds sites whose panel is fully wired before it wakes, and tells which clip it played by
// returning the animation to an idle clip after each look. The fixture owns the clips and the
// panels are given pointers to them.
class OrderUIManagerTest : public SiteWorldTest {
 protected:
  void SetUp() override {
    SiteWorldTest::SetUp();
    MakeVehicle();
    for (const char* name : {"idle", "open", "close", "bounce", "start", "end"}) {
      auto clip = std::make_unique<engine::AnimationClip>();
      clip->SetName(name);
      // Longer than the frames of a whole test here, about 6 s at most, so a clip does not run out
      // before Played looks at it.
      clip->length = 10.0f;
      clips.push_back(std::move(clip));
    }
  }
  Site MakePanelSite(std::initializer_list<PartRow> rows, bool alwaysShow = false) {
    // The site stays asleep because the start already plays a clip, so the clip names must be set
    // before the root is activated.
    Site s = MakeSite("site", {MakeOrder(rows)}, SiteKind::Plain, 0.2f, 5, /*wake=*/false);
    for (const auto& clip : clips)
      s.panel->anim->clips.emplace_back(clip.get());
    s.panel->animName_open = "open";
    s.panel->animName_close = "close";
    s.panel->animName_bounce = "bounce";
    s.panel->animName_startOrder = "start";
    s.panel->animName_endOrder = "end";
    s.panel->delayToClose = 2;
    s.panel->isAlwaysShow = alwaysShow;
    s.root->SetActive(true);
    Step(kDt);
    return s;
  }
  /// The clip the panel played since the last call ("" for none).
  std::string Played(const Site& s) {
    const engine::AnimationClip* clip = s.panel->anim->currentClip();
    std::string name = clip && clip->Name() != "idle" ? clip->Name() : "";
    // Going back to idle makes each call report only what came after the one before. It also means
    // that a call with its result ignored serves as a reset, as the tests below use it to drop the
    // start clip.
    s.panel->anim->Play("idle");
    return name;
  }
  // Raises the panel's own area trigger, which opens and closes it. Enter raises the order place's
  // trigger and starts a delivery instead.
  void EnterArea(const Site& s) { s.areaTrigger->EnterTriggerEvent.Invoke(pileCollider); }
  void LeaveArea(const Site& s) { s.areaTrigger->ExitTriggerEvent.Invoke(pileCollider); }
  static std::vector<std::string> Texts(const Site& s) {
    std::vector<std::string> out;
    for (const auto& pack : s.panel->orderpackList)
      out.push_back(pack->resourceAmount->text);
    return out;
  }

  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
};

TEST_F(OrderUIManagerTest, OneElementPerPartInPartOrderWithIconAndCount) {
  Site s = MakePanelSite({{K::brick, 20, 20}, {K::woodPlank, 15, 15}, {K::cash, 30, 12}});
  EXPECT_EQ(Played(s), "start");
  ASSERT_EQ(s.panel->orderpackList.size(), 3u);
  // A rebuild that left the earlier elements in place would give 6 children here.
  EXPECT_EQ(s.panel->uiParent->childCount(), 3) << "the start rebuild replaced the elements";
  std::vector<std::string> icons;
  for (const auto& pack : s.panel->orderpackList)
    icons.push_back(pack->resourceImage->sprite);
  EXPECT_EQ(icons, (std::vector<std::string>{"icon_brick", "icon_woodPlank", "icon_cash"}));
  // The text is the missing count, not the total: cash shows 12 of 30.
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"20", "15", "12"}));
  EXPECT_EQ(s.panel->GetPackTransform(2),
            s.panel->orderpackList[2]->GetComponent<Korvale::Stacking::StackTransform>());
  // Index 3 is one past the last element. The panel's own transform is the fallback, so a caller
  // still gets a target.
  EXPECT_EQ(s.panel->GetPackTransform(3),
            s.panel->uiParent->gameObject().GetComponent<Korvale::Stacking::StackTransform>());
}

TEST_F(OrderUIManagerTest, DeliveriesTickDownAndFinishedPartsStayMarkedWithTheirLastNumber) {
  Site s = MakePanelSite({{K::log, 2, 2}, {K::stone, 3, 3}});
  Load(K::log, 2);
  Load(K::stone, 3);
  Enter(s);
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"1", "2"}));
  // Ten frames of 0.02 s make one delay of 0.2 s.
  Steps(10, kDt);  // second step
  // The log part went from 1 to 0 in this step, yet its text stays at "1". The finished clip marks
  // it as done, not a zero.
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"1", "1"}));
  EXPECT_TRUE(s.panel->orderpackList[0]->anim->IsPlaying("OrderPack_finished"));
  EXPECT_FALSE(s.panel->orderpackList[1]->anim->IsPlaying("OrderPack_finished"));
  Steps(10, kDt);
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"1", "1"})) << "finished parts keep their text";
  EXPECT_TRUE(s.panel->orderpackList[1]->anim->IsPlaying("OrderPack_finished"));
  // The last stone went at 0.4 s, so the completion follows at 0.6 s and plays the end clip.
  Steps(10, kDt);
  EXPECT_EQ(Played(s), "end");
}

// An order with more parts than the panel has elements (the panel is not rebuilt when the
// manager moves on) shows what fits and says once, naming the panel, what it leaves out.
TEST_F(OrderUIManagerTest, MorePartsThanElementsIsOneErrorLineNamingThePanel) {
  Site s = MakePanelSite({{K::log, 2, 2}});
  // The panel was built for one part, and adding an order does not rebuild it, so three parts now
  // meet a single element.
  s.manager->AddNewOrder(MakeOrder({{K::stone, 3, 3}, {K::brick, 4, 4}, {K::log, 1, 1}}));
  log().Clear();
  // Refreshing twice shows that the error is reported once and not on each refresh.
  s.panel->Refresh();
  s.panel->Refresh();
  const std::string line = "orders: order panel '" + s.construction->Name() +
                           "/OrderPanel' has 1 elements for an order of 3 parts; parts 2 to 3 "
                           "are not shown";
  EXPECT_EQ(log().Count(line), 1) << ::testing::PrintToString(log().Texts());
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"3"}));

  // ShowOrder rebuilds the elements from the current order, which is what brings the two left-out
  // parts into view.
  s.panel->ShowOrder();  // built for the new order: every part shown, nothing to report
  log().Clear();
  s.panel->Refresh();
  EXPECT_EQ(Texts(s), (std::vector<std::string>{"3", "4", "1"}));
  EXPECT_TRUE(log().Lines().empty()) << ::testing::PrintToString(log().Texts());
}

TEST_F(OrderUIManagerTest, ComingBackBeforeTheCloseBouncesInstead) {
  Site s = MakePanelSite({{K::log, 2, 2}});
  Played(s);
  EnterArea(s);
  EXPECT_EQ(Played(s), "open");
  LeaveArea(s);
  // Half the delay, so the close is still pending when the player returns. The return must cancel
  // it and bounce, as the panel is already open.
  Steps(50, kDt);  // 1 s of the 2 s delay
  EXPECT_EQ(Played(s), "");
  EnterArea(s);
  EXPECT_EQ(Played(s), "bounce");
  // Runs 3 s, past the 2 s delay, so a close that had survived the return would show up.
  Steps(150, kDt);
  EXPECT_EQ(Played(s), "") << "the cancelled close never plays";
  LeaveArea(s);
  // 101 frames are 2.02 s, just past the delay, which is counted afresh from the second leave.
  Steps(101, kDt);
  EXPECT_EQ(Played(s), "close");
}

TEST_F(OrderUIManagerTest, AFinishedOrderNeitherOpensNorCloses) {
  // Nothing is missing from the start, so the order is finished before the area is entered.
  Site s = MakePanelSite({{K::log, 2, 0}});
  Played(s);
  EnterArea(s);
  LeaveArea(s);
  // Covers the 2 s close delay with a second to spare, so a late close would be caught.
  Steps(150, kDt);
  EXPECT_EQ(Played(s), "");
}

TEST_F(OrderUIManagerTest, AlwaysShownPanelOnlyBounces) {
  Site s = MakePanelSite({{K::log, 2, 2}}, /*alwaysShow=*/true);
  EXPECT_EQ(Played(s), "start");
  // The first enter has no pending leave to cancel, so nothing plays. Only a return within the
  // delay gives the bounce.
  EnterArea(s);
  EXPECT_EQ(Played(s), "");
  LeaveArea(s);
  Steps(50, kDt);
  EnterArea(s);
  EXPECT_EQ(Played(s), "bounce");
  LeaveArea(s);
  Steps(150, kDt);
  EXPECT_EQ(Played(s), "");
}

}  // namespace
}  // namespace orders_test

namespace orders_test {
namespace {

TEST_F(OrderUIManagerTest, SimpleCanvasActivationOpensAndClosesWithItsVolume) {
  // Made inactive so that the animation is assigned before the component wakes and plays its
  // hidden idle clip.
  engine::GameObject* go = MakeInactive("Canvas");
  auto* anim = go->AddComponent<engine::Animation>();
  std::vector<std::unique_ptr<engine::AnimationClip>> own;
  for (const char* name : {"OrderCanvas_idleHide", "OrderCanvas_open", "OrderCanvas_close"}) {
    own.push_back(std::make_unique<engine::AnimationClip>());
    own.back()->SetName(name);
    own.back()->length = 10.0f;
    anim->clips.emplace_back(own.back().get());
  }
  auto* activation = go->AddComponent<SimpleCanvasActivation>();
  // Only the animation is set, so the clip names played below are the component's own and the
  // clips must carry exactly these names.
  activation->anim = anim;
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("OrderCanvas_idleHide"));
  activation->OnTriggerEnter(*pileCollider);
  EXPECT_TRUE(anim->IsPlaying("OrderCanvas_open"));
  activation->OnTriggerExit(*pileCollider);
  EXPECT_TRUE(anim->IsPlaying("OrderCanvas_close"));
}

TEST_F(OrderUIManagerTest, AProviderWithoutInventoryNamesItsSiteAndUsesThePlayers) {
  engine::GameObject* site = Make("Kiln");
  engine::GameObject* place = MakeInactive("Place", site);
  auto* provider = place->AddComponent<OrderProvider>();
  place->SetActive(true);
  // The message names the parent Kiln, not the Place object that carries the provider, so the site
  // can be found in the scene.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "ERROR: orderProvider  resourceInventory is NULL  objectName: Kiln"));
  // The fallback is in place as soon as the object is activated, without a frame having run.
  EXPECT_EQ(provider->resourceInventory.Get(), inventory);
}

}  // namespace
}  // namespace orders_test
