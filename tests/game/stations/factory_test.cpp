// The factory: intake, line and outlet of a sawmill (logs → planks) driven with a vehicle pile
// moved in and out of the trigger volumes, and the capacity label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/ui/ui_components.h"
#include "game/items/resource_item_name_enum.h"
#include "game/lib/stacking/stackable.h"
#include "game/stations/factory_capacity_ui.h"
#include "game/stations/factory_input.h"
#include "game/stations/factory_manager.h"
#include "game/stations/factory_output.h"
#include "tests/game/stations/station_fixture.h"

namespace {

using Korvale::Stacking::StackTransform;
using Strings = std::vector<std::string>;

constexpr const char* kFullLine = "ERROR: better to check AVAILABILITY before this";
constexpr engine::Vector3 kIntake{-4, 0, -4};
constexpr engine::Vector3 kOutlet{4, 0, -4};

class FactoryTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    logKind = MakeTemplate("log");
    plank = MakeTemplate("woodPlank");
    brick = MakeTemplate("brick");
  }

  /// The sawmill: piles beside the line, line points above it, intake and outlet volumes in
  /// front. Built inactive and woken at once, as a scene load does.
  void BuildFactory(int outputCapacity = 10, float takeDelay = 1.0f, float produceDelay = 0.5f) {
    engine::GameObject* root = MakeInactive("Sawmill");
    factory = root->AddComponent<FactoryManager>();
    input = MakePileUnder(root, "InputPile", {-3, 0, 0}, 10);
    output = MakePileUnder(root, "OutputPile", {3, 0, 0}, outputCapacity);
    lineStart = MakePointUnder(root, "LineStart", {-1, 1, 0});
    lineEnd = MakePointUnder(root, "LineEnd", {1, 1, 0});
    factory->stackPlace_input = input;
    factory->stackPlace_output = output;
    factory->takeResourceDelay = takeDelay;
    factory->delayToProduce = produceDelay;
    factory->resourceItem_input = logKind;
    factory->resourceItem_output = plank;
    factory->lineTransfrom_start = lineStart;
    factory->lineTransfrom_end = lineEnd;

    engine::GameObject* intake = MakeVolume("Intake", kIntake);
    intake->transform().SetParent(&root->transform(), true);
    intakePort = intake->AddComponent<FactoryInput>();
    engine::GameObject* outlet = MakeVolume("Outlet", kOutlet);
    outlet->transform().SetParent(&root->transform(), true);
    outletPort = outlet->AddComponent<FactoryOutput>();
    for (FactoryPort* port :
         {static_cast<FactoryPort*>(intakePort), static_cast<FactoryPort*>(outletPort)}) {
      port->factoryManager = factory;
      port->collectResourceCurve = engine::AnimationCurve::Constant(0, 1, 0.25f);
    }
    intakePort->stackPlace = input;
    outletPort->stackPlace = output;
    intake->SetActive(true);
    outlet->SetActive(true);
    root->SetActive(true);
    input->OnAddResourceEvent.Add([this](ResourceItem* item) { inputAdds.push_back(item); });
  }

  StackPlace* MakePileUnder(engine::GameObject* root, const std::string& name,
                            const engine::Vector3& at, int capacity) {
    engine::GameObject* go = Make(name, root);
    go->transform().SetLocalPosition(at);
    auto* pile = go->AddComponent<StackPlace>();
    pile->rows = 2;
    pile->cols = 2;
    pile->maxCapacity = capacity;
    return pile;
  }
  StackTransform* MakePointUnder(engine::GameObject* root, const std::string& name,
                                 const engine::Vector3& at) {
    engine::GameObject* go = Make(name, root);
    go->transform().SetLocalPosition(at);
    return go->AddComponent<StackTransform>();
  }

  /// Items of `kind` put straight into the factory's input pile, as if unloaded.
  void FeedInput(int count) {
    for (int i = 0; i < count; ++i) {
      ResourceItem* item = Spawn(*logKind, input->transform().position());
      input->AddToStack(item);
      item->ChangeState(item->resourceStat_Collect);
    }
  }

  ResourceItem *logKind = nullptr, *plank = nullptr, *brick = nullptr;
  FactoryManager* factory = nullptr;
  StackPlace *input = nullptr, *output = nullptr;
  StackTransform *lineStart = nullptr, *lineEnd = nullptr;
  FactoryInput* intakePort = nullptr;
  FactoryOutput* outletPort = nullptr;
  std::vector<ResourceItem*> inputAdds;
};

TEST_F(FactoryTest, LogsBecomePlanksOneForOne) {
  BuildFactory();
  Load(*vehicle, {logKind, brick, logKind, logKind});
  MoveVehicle(kIntake);
  Steps(400);  // 8 s: every log is unloaded, consumed and made into a plank

  EXPECT_EQ(KindsIn(*vehicle), Strings{"brick"});  // the brick stays and closes ranks
  EXPECT_EQ(vehicle->stackedItems[0]
                ->GetComponent<Korvale::Stacking::Stackable>()
                ->TargetStackTransform()
                ->_stackCellIndex,
            0);
  EXPECT_EQ(KindsIn(*output), (Strings{"woodPlank", "woodPlank", "woodPlank"}));
  EXPECT_EQ(CountOfKind("log"), 0);
  EXPECT_FALSE(input->HasAnyItem());
  EXPECT_FALSE(factory->productionTask);
  for (const auto& product : output->stackedItems)
    EXPECT_EQ(ParentOf(product.Get()), &SlotOf(product.Get())->transform());
  EXPECT_FALSE(log().Contains(kFullLine));
}

TEST_F(FactoryTest, TheFirstItemFliesStraightToTheLineStart) {
  BuildFactory();
  const auto logs = Load(*vehicle, {logKind, logKind});
  MoveVehicle(kIntake);
  Step();  // the entry is reported after this step's physics

  ASSERT_EQ(inputAdds, std::vector<ResourceItem*>{logs[1]});  // the top log, once
  EXPECT_FALSE(input->HasAnyItem());                          // production took it at once
  EXPECT_EQ(SlotOf(logs[1]), lineStart);
  EXPECT_EQ(KindsIn(*vehicle), Strings{"log"});
  EXPECT_TRUE(factory->productionTask);

  // It is consumed at the end of its one flight: 0.5 s counted from the entry frame.
  const engine::Ref<ResourceItem> first = logs[1];
  EXPECT_EQ(StepUntil([&] { return !first; }, 60), 24);
  EXPECT_EQ(CountOfKind("log"), 1);
  // The second log waits in the input pile for the next take of the line.
  EXPECT_EQ(KindsIn(*input), Strings{"log"});
}

TEST_F(FactoryTest, AFingerOnTheScreenPausesTheIntake) {
  BuildFactory();
  Load(*vehicle, {logKind, logKind, logKind});
  FingerDown();
  MoveVehicle(kIntake);
  Steps(50);
  EXPECT_EQ(vehicle->UsedCapacity(), 3) << "nothing moves while the finger is down";

  FingerUp();
  Step();
  EXPECT_EQ(vehicle->UsedCapacity(), 2) << "the frame after the finger lifts moves one";

  FingerDown();
  Steps(50);
  EXPECT_EQ(vehicle->UsedCapacity(), 2);
  FingerUp();
  Step();  // the 0.25 s wait was served under the finger: the next frame moves one
  EXPECT_EQ(vehicle->UsedCapacity(), 1);
}

TEST_F(FactoryTest, LeavingTheIntakeStopsUnloadingAndTheFlyingItemStillArrives) {
  BuildFactory();
  Load(*vehicle, {logKind, logKind, logKind});
  MoveVehicle(kIntake);
  Step();
  ASSERT_EQ(vehicle->UsedCapacity(), 2);
  MoveVehicle(kAway);
  Step();
  EXPECT_FALSE(intakePort->deployResourcesTask);
  Steps(200);
  EXPECT_EQ(vehicle->UsedCapacity(), 2);
  EXPECT_EQ(KindsIn(*output), Strings{"woodPlank"});
}

TEST_F(FactoryTest, UnloadingStopsWhenTheInputPileIsFull) {
  BuildFactory(/*outputCapacity=*/1, /*takeDelay=*/100.0f);
  input->maxCapacity = 2;
  Load(*vehicle, {logKind, logKind, logKind, logKind, logKind});
  MoveVehicle(kIntake);
  Steps(100);
  // One went down the line; two fill the input pile; two stay on the vehicle.
  EXPECT_EQ(vehicle->UsedCapacity(), 2);
  EXPECT_EQ(input->UsedCapacity(), 2);
  EXPECT_FALSE(intakePort->IsTaskRunning(intakePort->deployResourcesTask));
}

TEST_F(FactoryTest, TakingFromAFullOutputRestartsProduction) {
  BuildFactory(/*outputCapacity=*/2, /*takeDelay=*/2.0f);
  FeedInput(4);
  Steps(250);  // two planks made, then production stops for room
  ASSERT_EQ(output->UsedCapacity(), 2);
  ASSERT_EQ(input->UsedCapacity(), 2);
  EXPECT_FALSE(factory->productionTask);

  MoveVehicle(kOutlet);
  Step();
  EXPECT_EQ(vehicle->UsedCapacity(), 1);
  EXPECT_TRUE(factory->productionTask);
  EXPECT_EQ(input->UsedCapacity(), 1) << "the next log went down the line at once";
  MoveVehicle(kAway);
  Steps(100);
  EXPECT_EQ(output->UsedCapacity(), 2);
}

TEST_F(FactoryTest, AProductThatFindsTheOutputFullWaitsAndJoinsWhenACellFrees) {
  // Takes every 0.1 s with 0.5 s of flight and 0.5 s of making: three are on the line before
  // the first plank lands, so two find the single cell taken.
  BuildFactory(/*outputCapacity=*/1, /*takeDelay=*/0.1f);
  FeedInput(3);
  Steps(100);
  EXPECT_EQ(output->UsedCapacity(), 1);
  EXPECT_EQ(factory->WaitingOutputCount(), 2u);
  EXPECT_EQ(CountOfKind("woodPlank"), 3);
  EXPECT_FALSE(log().Contains(kFullLine));
  for (ResourceItem* item : world().FindObjectsOfType<ResourceItem>()) {
    if (item == output->stackedItems[0].Get()) continue;
    EXPECT_EQ(ParentOf(item), &lineEnd->transform());
  }

  // The vehicle collects them one by one: each take lets a waiting plank join.
  MoveVehicle(kOutlet);
  Steps(100);
  EXPECT_EQ(KindsIn(*vehicle), (Strings{"woodPlank", "woodPlank", "woodPlank"}));
  EXPECT_EQ(factory->WaitingOutputCount(), 0u);
  EXPECT_FALSE(output->HasAnyItem());
}

TEST_F(FactoryTest, TheOutletNamesAColliderWithoutAPile) {
  BuildFactory();
  engine::GameObject* stranger = MakeInactive("Stranger");
  stranger->transform().SetPosition(kAway);
  stranger->AddComponent<engine::BoxCollider>()->SetLayer(ResourceItem::kVehicleLayer);
  stranger->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  stranger->SetActive(true);
  Step();
  stranger->transform().SetPosition(kIntake);  // the intake says nothing
  Step();
  EXPECT_TRUE(log().Lines().empty());
  stranger->transform().SetPosition(kOutlet);
  Step();
  EXPECT_EQ(log().Count("ERROR: stackplace is NULL   other name: Stranger"), 1);
}

// An unknown item kind is one line naming the object; a missing output pile (which the loader
// reports for content) leaves the factory idle as well.
TEST_F(FactoryTest, BadContentIsOneLineNamingTheObjectAndTheFactoryStaysIdle) {
  engine::GameObject* root = MakeInactive("Kiln");
  auto* bad = root->AddComponent<FactoryManager>();
  bad->stackPlace_input = MakePileUnder(root, "In", {0, 0, 0}, 10);
  bad->resourceItem_input = MakeTemplate("cobble");
  bad->resourceItem_output = plank;
  bad->lineTransfrom_start = MakePointUnder(root, "A", {0, 0, 0});
  bad->lineTransfrom_end = MakePointUnder(root, "B", {0, 0, 0});
  root->SetActive(true);
  EXPECT_TRUE(
      log().Contains("stations: FactoryManager on 'Kiln': field 'resourceItem_input' "
                     "names the unknown item \"cobble\" (kinds: " +
                     ResourceItemNamesText() + ")"));
  ResourceItem* item = Spawn(*logKind, {0, 0, 0});
  bad->stackPlace_input->AddToStack(item);
  Steps(10);
  EXPECT_FALSE(bad->productionTask);
  EXPECT_EQ(bad->stackPlace_input->UsedCapacity(), 1);
}

class CapacityLabelTest : public stations_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    clip = std::make_unique<engine::AnimationClip>();
    clip->SetName("UI_bounce");
    clip->length = 0.3f;
    kind = MakeTemplate("woodPlank");
    engine::GameObject* root = MakeInactive("Label");
    pile = root->AddComponent<StackPlace>();
    pile->rows = pile->cols = 2;
    pile->maxCapacity = 10;
    engine::GameObject* canvas = Make("Canvas", root);
    text = canvas->AddComponent<engine::Text>();
    anim = canvas->AddComponent<engine::Animation>();
    anim->clip = clip.get();
    ui = root->AddComponent<FactoryCapacityUI>();
    ui->stackPlace = pile;
    ui->uiCapacityObject = canvas;
    ui->capacityText = text;
    ui->anim = anim;
    root->SetActive(true);
  }

  std::unique_ptr<engine::AnimationClip> clip;
  ResourceItem* kind = nullptr;
  StackPlace* pile = nullptr;
  engine::Text* text = nullptr;
  engine::Animation* anim = nullptr;
  FactoryCapacityUI* ui = nullptr;
};

TEST_F(CapacityLabelTest, ReadsCountOverCapacityFullAtCapacityAndHidesWhenEmpty) {
  EXPECT_FALSE(ui->uiCapacityObject->activeSelf()) << "an empty pile hides the label at once";
  EXPECT_EQ(text->text, "");

  struct Case {
    int count;
    const char* text;
  };
  // Up to full, then down again to empty.
  const Case cases[] = {{1, "1/10"}, {3, "3/10"}, {9, "9/10"}, {10, "Full"},
                        {9, "9/10"}, {1, "1/10"}, {0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    while (pile->UsedCapacity() < c.count)
      pile->AddToStack(Spawn(*kind, {0, 0, 0}));
    while (pile->UsedCapacity() > c.count)
      pile->GetLastItem();
    Steps(20);  // the bounce of the last change has ended
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(ui->uiCapacityObject->activeSelf(), c.count > 0);
  }
}

TEST_F(CapacityLabelTest, EveryChangeReplaysTheBounceFromItsStart) {
  pile->AddToStack(Spawn(*kind, {0, 0, 0}));
  Steps(5);
  ASSERT_TRUE(anim->IsPlaying("UI_bounce"));
  const float into = anim->time();
  EXPECT_GT(into, 0.05f);
  pile->AddToStack(Spawn(*kind, {0, 0, 0}));
  EXPECT_EQ(anim->time(), 0.0f);
  EXPECT_TRUE(anim->IsPlaying("UI_bounce"));
}

}  // namespace
