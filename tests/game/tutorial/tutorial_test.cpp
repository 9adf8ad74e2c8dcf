/*
 * Runs the tutorial chain from inventory changes to stored progress, then checks the two arrow
 * components on their own. A step counts matching Add or Remove calls, and when it is done it
 * stores 1 under its object's name and the next step aims the shared arrow at its target. Steps
 * already stored as done are passed over when the manager starts, so a test has to write such keys
 * before it activates the chain. The arrow tests need no manager: they place a player and a target
 * and read the resulting transforms and line points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/storage/key_value_store.h"
#include "game/items/resource_item.h"
#include "game/stacking/resource_inventory.h"
#include "game/tutorial/tutorial_arrow_3d.h"
#include "game/tutorial/tutorial_manager.h"
#include "tests/support/world_fixture.h"

using engine::Store;

namespace {

// The constructor builds the player, the item kinds, both places and the arrow, but no manager.
// Each test adds that itself, after setting up whatever progress the store should hold.
class TutorialTest : public testkit::WorldTest {
 protected:
  TutorialTest() {
    // A fresh store for each test; a key left by another test would make a step be skipped.
    Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    inventory = Make("player")->AddComponent<ResourceInventory>();
    vehicle = &inventory->transform();
    logItem = MakeItem("log");
    brickItem = MakeItem("brick");
    forest = Make("forest");
    forest->transform().SetPosition({-30, 0, 30});
    workshop = Make("workshop");
    workshop->transform().SetPosition({12, 0, -2});
    arrow = Make("arrow")->AddComponent<TutorialArrow3D>();
    arrow->playerTransform = vehicle;
  }
  ResourceItem* MakeItem(const char* name) {
    auto* item = world().CreateTemplate(name)->AddComponent<ResourceItem>();
    item->resourceName = name;
    return item;
  }
  // Adds one step as a child of the manager's object. The name matters: it is both the store key
  // and the text in the log line. A null target leaves targetArrow empty, which the missing-target
  // test relies on.
  template <class Step>
  Step* AddStep(engine::GameObject* manager, const char* name, engine::GameObject* target,
                int count) {
    auto* step = Make(name, manager)->AddComponent<Step>();
    step->tutorialArrow3D = arrow;
    step->targetArrow = target ? &target->transform() : nullptr;
    step->resourceInventory = inventory;
    step->resourceItem = logItem;
    // The two step types name their count field differently. With if constexpr the branch not
    // taken is not instantiated, so each type needs only its own field.
    if constexpr (std::is_same_v<Step, TutorialStep_Crush>)
      step->collectResourceCount = count;
    else
      step->dropResouceCount = count;
    return step;
  }
  // The game's chain: collect 5 logs at the forest, then deliver 5 at the workshop.
  TutorialManager* MakeChain() {
    // Built inactive so that the manager wakes with both steps already below it, in the order they
    // are to be played.
    engine::GameObject* go = MakeInactive("tutorial");
    auto* manager = go->AddComponent<TutorialManager>();
    AddStep<TutorialStep_Crush>(go, "Tutorial_CollectLogs", forest, 5);
    AddStep<TutorialStep_Build>(go, "Tutorial_DeliverLogs", workshop, 5);
    go->SetActive(true);
    return manager;
  }
  int StepLogs() {
    int n = 0;
    // Counts the lines that announce a step. The error for a missing target starts with
    // "tutorial:" and a colon, so it does not match this prefix.
    for (const auto& line : log().Lines())
      n += line.text.rfind("tutorial Tutorial_", 0) == 0 ? 1 : 0;
    return n;
  }

  ResourceInventory* inventory = nullptr;
  engine::Transform* vehicle = nullptr;
  ResourceItem* logItem = nullptr;
  ResourceItem* brickItem = nullptr;
  engine::GameObject* forest = nullptr;
  engine::GameObject* workshop = nullptr;
  TutorialArrow3D* arrow = nullptr;
};

TEST_F(TutorialTest, CollectThenDeliverWithTheArrowOnEachTarget) {
  MakeChain();
  Steps(2);
  EXPECT_TRUE(log().Contains("tutorial Tutorial_CollectLogs"));
  EXPECT_TRUE(arrow->gameObject().activeSelf());
  EXPECT_EQ(arrow->targetTransform.Get(), &forest->transform());

  // Wrong kinds and removals do not count; early deliveries count for the later step.
  inventory->Add(brickItem, 3);
  // Calls are counted, not amounts: four calls bring in 8 logs but make only 4 of the 5
  // collections, so the step must still be open below.
  for (int i = 0; i < 4; ++i)
    inventory->Add(logItem, 2);
  // These two removals come while the collect step is still active, and the delivery step has to
  // remember them.
  inventory->Remove(logItem, 1);
  inventory->Remove(logItem, 1);
  Steps(3);
  EXPECT_EQ(Store::GetInt("Tutorial_CollectLogs", 0), 0);
  inventory->Add(logItem, 1);  // the fifth collection
  Step();
  EXPECT_EQ(Store::GetInt("Tutorial_CollectLogs", 0), 0);  // ends on the next frame
  Step();
  EXPECT_EQ(Store::GetInt("Tutorial_CollectLogs", 0), 1);
  EXPECT_TRUE(log().Contains("tutorial Tutorial_DeliverLogs"));
  EXPECT_EQ(arrow->targetTransform.Get(), &workshop->transform());
  EXPECT_TRUE(arrow->gameObject().activeSelf());

  // Three more removals and the two early ones make the five deliveries. Without the early ones
  // the count would stop at 3 and the step would stay open.
  for (int i = 0; i < 3; ++i)
    inventory->Remove(logItem, 1);
  Steps(3);
  EXPECT_EQ(Store::GetInt("Tutorial_DeliverLogs", 0), 1);
  EXPECT_FALSE(arrow->gameObject().activeSelf());
}

TEST_F(TutorialTest, DoneStepsAreSkippedSilentlyAtTheNextStart) {
  // Stored before MakeChain, because activating the chain is what starts the manager.
  Store::SetInt("Tutorial_CollectLogs", 1);
  MakeChain();
  Steps(2);
  // One line only: the finished collect step is passed over without announcing itself.
  EXPECT_EQ(StepLogs(), 1);
  EXPECT_TRUE(log().Contains("tutorial Tutorial_DeliverLogs"));
  EXPECT_EQ(arrow->targetTransform.Get(), &workshop->transform());
}

TEST_F(TutorialTest, AllDoneShowsNoArrowAndLogsNothing) {
  Store::SetInt("Tutorial_CollectLogs", 1);
  Store::SetInt("Tutorial_DeliverLogs", 1);
  // Switched off by hand, so the last check shows that a finished chain does not switch the arrow
  // on.
  arrow->gameObject().SetActive(false);
  MakeChain();
  Steps(5);
  EXPECT_EQ(StepLogs(), 0);
  EXPECT_FALSE(arrow->gameObject().activeSelf());
}

TEST_F(TutorialTest, AStepWithoutATargetIsOneErrorLineAndTheChainGoesOn) {
  engine::GameObject* go = MakeInactive("tutorial");
  go->AddComponent<TutorialManager>();
  // The faulty step comes first, so the delivery step can only be reached if the chain moves past
  // it.
  AddStep<TutorialStep_Crush>(go, "Tutorial_Lost", nullptr, 5);
  AddStep<TutorialStep_Build>(go, "Tutorial_DeliverLogs", workshop, 5);
  go->SetActive(true);
  Steps(2);
  EXPECT_TRUE(log().Contains("tutorial: step 'Tutorial_Lost' has no targetArrow; skipping it"));
  EXPECT_FALSE(Store::HasKey("Tutorial_Lost"));  // fixed content shows it next time
  EXPECT_EQ(arrow->targetTransform.Get(), &workshop->transform());
}

class ArrowTest : public testkit::WorldTest {
 protected:
  engine::Transform* At(const char* name, engine::Vector3 p) {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(p);
    return &go->transform();
  }
};

TEST_F(ArrowTest, ArrowSitsOnThePlayerFacesTheTargetAndScalesWithDistance) {
  auto* arrow = Make("arrow")->AddComponent<TutorialArrow3D>();
  engine::GameObject* model = Make("model", &arrow->gameObject());
  arrow->arrowFixPoint = &model->transform();
  // The scale runs from 0.5 at distance 0 to 2 at distance 10. The player at z -6 and the target
  // at z 4 are 10 apart on the ground, or about 10.05 with the height difference of 1; both give
  // 2.0 within the tolerance of 0.02.
  arrow->distanceScaleCurve = engine::AnimationCurve::Linear(0, 0.5f, 10, 2);
  arrow->SetTarget(At("target", {10, 0, 4}), At("player", {10, 1, -6}));
  Step();
  EXPECT_EQ(arrow->transform().position(), (engine::Vector3{10, 1, -6}));
  EXPECT_NEAR(model->transform().localScale().x, 2.0f, 0.02f);
  const engine::Vector3 f = arrow->transform().forward();
  EXPECT_NEAR(f.x, 0, 1e-4);
  // Not exactly 1, so that a slight tilt towards the lower target is allowed: 10 / 10.05 is about
  // 0.995.
  EXPECT_GT(f.z, 0.99f);

  arrow->targetTransform = nullptr;
  Step();
  // The flags in this text say whether a reference is empty, so True belongs to the target that
  // was just cleared.
  EXPECT_TRUE(log().Contains(
      " Warning: transform is EMPTY   playerTransform False  targetTransform True "));
}

TEST_F(ArrowTest, LineKeepsAFreeLengthThatShrinksOffAxisAndNearTheTarget) {
  engine::GameObject* go = Make("line");
  auto* line = go->AddComponent<engine::LineRenderer>();
  auto* arrow = go->AddComponent<ArrowRenderer>();
  arrow->arrowRenderer = line;
  arrow->playerEmptyDistance = 3;
  arrow->arrowStart = At("player", {0, 0, 0});
  engine::Transform* target = At("target", {0, 0, 20});
  arrow->ChangeArrowTarget(target);
  // newDistance closes a tenth of its gap each frame, so after 80 frames about 0.9^80, or 0.0002,
  // of the gap is left, well inside the tolerance.
  Steps(80);
  EXPECT_NEAR(arrow->newDistance, 3.0f, 0.01f);
  // Point 1 is the end near the player, 3 units out towards the target; point 0 is the end at the
  // target.
  EXPECT_NEAR(line->GetPosition(1).z, 3.0f, 0.01f);
  EXPECT_NEAR(line->GetPosition(0).z, 20.0f, 1e-4);

  target->SetPosition({20, 0, 0});  // 90° off the forward axis
  Step();
  // The goal drops from 3 to 1.2, so the first frame gives 3 - 0.18 = 2.82.
  EXPECT_NEAR(arrow->newDistance, 3.0f + (1.2f - 3.0f) * 0.1f, 1e-3);  // a tenth of the gap
  Steps(80);
  EXPECT_NEAR(arrow->newDistance, 1.2f, 0.01f);

  target->SetPosition({0, 0, 2});  // closer than the free length: the line shrinks to it
  Step();
  EXPECT_NEAR(line->GetPosition(1).y, 0.1f, 1e-4);
  EXPECT_NEAR(line->GetPosition(1).z, 2.0f, 1e-4);

  // Clearing the target does not hide the line by itself in this check; the state is read after
  // the next step, when the whole object must be off.
  arrow->ChangeArrowTarget(nullptr);
  Step();
  EXPECT_FALSE(go->activeSelf());
}

}  // namespace
