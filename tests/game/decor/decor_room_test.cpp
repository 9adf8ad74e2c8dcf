/*
 * Drives decor rooms from template to placed furniture, and the switch between the game view and
 * the decor view. A manager copies a room template under the room parent, the copy passes each
 * selected variant to its holder points, and a point keeps its placed copy as its first child.
 * Tests therefore change templates before CreateRoom and look at the live copy after it. No test
 * steps the world, so results are checked as soon as the calls return. The later tests add the UI
 * and building managers, where leaving the decor view runs the pending unlocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/decor/building_manager.h"
#include "game/decor/decor_holder_point.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_pack.h"
#include "game/decor/decor_room.h"
#include "game/decor/ui_manager.h"
#include "tests/game/decor/decor_fixture.h"
#include "tests/support/vector_expect.h"

namespace {

using decortest::DecorTest;

class DecorRoomTest : public DecorTest {
 protected:
  // The choices must exist before MakeRoom, which searches them for each point's target. The house
  // has four points, with sofa at 0 and 2, lamp at 1 and table at 3, so one selection can reach
  // two points while others stay as they were.
  DecorRoomTest() {
    choices = MakeChoices({"sofa", "lamp", "table"});
    houseTemplate = MakeRoom("HouseRoom", {"sofa", "lamp", "sofa", "table"}, choices);
    manager = MakeDecorManager();
  }

  // Returns the template itself, so tests can compare by pointer. A kind or index outside the set
  // gives null.
  DecorPack* Choice(const std::string& kind, int index) const {
    for (DecorPack* c : choices)
      if (c->itemName == kind && c->itemIndex == index) return c;
    return nullptr;
  }
  // Reads the template each point remembers, not the copy placed under it, in holder point order.
  // A point with nothing selected gives null.
  std::vector<const DecorPack*> PlacedTemplates(const DecorRoom& room) const {
    std::vector<const DecorPack*> out;
    for (const auto& p : room.decorHolderPoints)
      out.push_back(p->currentDecorPack.Get());
    return out;
  }

  // Grouped by kind with indices 0 to 2, nine in all: sofa, then lamp, then table.
  std::vector<DecorPack*> choices;
  DecorRoom* houseTemplate = nullptr;
  DecorManager* manager = nullptr;
};

TEST_F(DecorRoomTest, CreatingARoomReplacesThePreviousCopyAndLogsTheNewOne) {
  DecorRoom* shopTemplate = MakeRoom("ShopRoom", {"sofa"}, choices);

  manager->CreateRoom(houseTemplate);
  // Held as a Ref because the object is destroyed below: the Ref then tests false, where a raw
  // pointer would dangle.
  engine::Ref<DecorRoom> first = manager->CurrentDecorRoom();
  ASSERT_TRUE(first);
  EXPECT_TRUE(log().Contains("  current room name   HouseRoom"));
  // The copy's holder points are its own, not the template's.
  EXPECT_TRUE(first->decorHolderPoints[0]->gameObject().transform().IsChildOf(first->transform()));

  manager->CreateRoom(shopTemplate);
  EXPECT_FALSE(first) << "the first copy is destroyed at once";
  ASSERT_EQ(roomParent->ChildCount(), 1);
  EXPECT_EQ(roomParent->Child(0), &manager->CurrentDecorRoom()->gameObject());
  EXPECT_TRUE(log().Contains("  current room name   ShopRoom"));
  // The templates themselves are untouched.
  EXPECT_TRUE(houseTemplate->gameObject().isTemplate());
  // The four children are the template's own holder points, so a room copied by moving them would
  // fail here.
  EXPECT_EQ(houseTemplate->gameObject().ChildCount(), 4);
}

TEST_F(DecorRoomTest, ASelectedVariantGoesToEveryHolderPointOfItsKindAndReplacesTheLastOne) {
  manager->CreateRoom(houseTemplate);
  DecorRoom* room = manager->CurrentDecorRoom();
  room->OnPackSelected(Choice("lamp", 2));
  room->OnPackSelected(Choice("sofa", 1));
  EXPECT_TRUE(log().Contains(" set selected pack   name sofa index 1"));
  // Two selections fill three points, since sofa sits at both 0 and 2. Table was never selected,
  // so the last entry is null.
  EXPECT_EQ(PlacedTemplates(*room),
            (std::vector<const DecorPack*>{Choice("sofa", 1), Choice("lamp", 2), Choice("sofa", 1),
                                           nullptr}));

  room->OnPackSelected(Choice("sofa", 0));
  // The two sofa points. Each already holds variant 1, so a second child would mean the old copy
  // was left behind.
  for (int i : {0, 2}) {
    const DecorHolderPoint& point = *room->decorHolderPoints[i];
    EXPECT_EQ(point.gameObject().ChildCount(), 1) << "replaced, not added";
    ASSERT_NE(Placed(point), nullptr);
    EXPECT_EQ(Placed(point)->itemIndex, 0);
    EXPECT_EQ(point.gameObject().Name(), "DecorHolderPoint_sofa");
  }
  const DecorHolderPoint& lamp = *room->decorHolderPoints[1];
  ASSERT_NE(Placed(lamp), nullptr);
  EXPECT_EQ(Placed(lamp)->itemIndex, 2) << "another kind keeps its content";
  EXPECT_EQ(room->decorHolderPoints[3]->gameObject().ChildCount(), 0);
}

TEST_F(DecorRoomTest, ThePlacedCopyTakesTheHolderPointsRotation) {
  // Set on the template before CreateRoom so that the live point inherits it. The angles differ on
  // purpose: a copy that kept its own 45 degrees under the point's 90 would end at 135 and fail
  // the comparison.
  houseTemplate->decorHolderPoints[0]->transform().SetLocalEulerAngles({0, 90, 0});
  Choice("sofa", 2)->transform().SetLocalEulerAngles({0, 45, 0});
  manager->CreateRoom(houseTemplate);
  DecorHolderPoint* live = manager->CurrentDecorRoom()->decorHolderPoints[0].Get();

  live->SetDecorPack(Choice("sofa", 2));
  ASSERT_NE(Placed(*live), nullptr);
  EXPECT_EQ(Placed(*live)->itemIndex, 2);
  EXPECT_TRUE(testkit::SameRotation(live->gameObject().Child(0)->transform().rotation(),
                                    live->transform().rotation()));

  live->SetDecorPack(nullptr);
  EXPECT_EQ(live->gameObject().ChildCount(), 0);
  EXPECT_EQ(live->gameObject().Name(), "DecorHolderPoint_sofa") << "clearing keeps the name";
}

TEST_F(DecorRoomTest, AShownRoomStartsEmptyEvenAfterEarlierChoices) {
  // Hidden before the room is made, so the SetActive(true) below is the first time this copy is
  // shown.
  roomParent->SetActive(false);
  manager->CreateRoom(houseTemplate);
  DecorRoom* room = manager->CurrentDecorRoom();
  // Furnished while hidden (the designer tool) and while shown: both are cleared on showing.
  room->decorHolderPoints[1]->TestSetDecor();
  // Proves there is something to clear; without it the loop below could pass on points that were
  // never filled.
  ASSERT_NE(Placed(*room->decorHolderPoints[1]), nullptr);
  roomParent->SetActive(true);
  for (const auto& p : room->decorHolderPoints)
    EXPECT_EQ(p->gameObject().ChildCount(), 0);

  room->OnPackSelected(Choice("table", 1));
  roomParent->SetActive(false);
  roomParent->SetActive(true);
  EXPECT_EQ(room->decorHolderPoints[3]->gameObject().ChildCount(), 0);
}

TEST_F(DecorRoomTest, AKindWithoutVariantsIsOneErrorNamingTheRoomAndHolderPoint) {
  // With no lamp in this list, MakeRoom finds no target for the second point and leaves it unset.
  // The next lines assign one by hand, so the point asks for a kind that the choice list lacks.
  std::vector<DecorPack*> noLamps = {Choice("sofa", 0), Choice("sofa", 1), Choice("sofa", 2)};
  DecorRoom* bad = MakeRoom("BadRoom", {"sofa", "lamp"}, noLamps);
  bad->decorHolderPoints[1]->decorPack = Choice("lamp", 0);
  manager->CreateRoom(bad);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "decor: DecorRoom 'BadRoom': kind \"lamp\" of holder point 'Point1' "
                             "has no variants in choiceList"));
  // The room still works for the kinds it has.
  manager->CurrentDecorRoom()->OnPackSelected(Choice("sofa", 1));
  EXPECT_EQ(Placed(*manager->CurrentDecorRoom()->decorHolderPoints[0])->itemIndex, 1);

  // Drops the error logged for the bad room, so the loop sees only what the good room logs.
  log().Clear();
  manager->CreateRoom(houseTemplate);
  for (const engine::LogLine& line : log().Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(DecorRoomTest, SetFbxShowsOnlyTheModelOfTheVariantsIndex) {
  DecorPack* pack = Choice("lamp", 1);
  // Builds the chain pack, Body, Models, then Model0 to Model2. The pack has index 1, so only
  // Model1 may stay active.
  engine::GameObject* body = world().CreateTemplate("Body", &pack->transform());
  engine::GameObject* models = world().CreateTemplate("Models", &body->transform());
  for (int i = 0; i < 3; ++i)
    world().CreateTemplate("Model" + std::to_string(i), &models->transform());
  pack->SetFbx();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(models->Child(i)->activeSelf(), i == 1) << i;
}

class DecorViewTest : public DecorRoomTest {
 protected:
  // The base constructor has already made the manager and room parent. The start state is the game
  // view: game objects active, decor objects inactive.
  DecorViewTest() {
    buildings = Make("BuildingManager")->AddComponent<BuildingManager>();
    ui = Make("UIManager")->AddComponent<UIManager>();
    ui->buildingManager = buildings;
    ui->decorManager = manager;
    ui->decorStartMenu = MakeInactive("DecorStartMenu");
    ui->gameObjecets = {Make("GameCanvas"), Make("GameCamera")};
    roomParent->SetActive(false);
    ui->decorObjects = {roomParent, MakeInactive("DecorCanvas")};
  }
  // Checks both lists, as the two groups must always be in opposite states.
  void ExpectDecorView(bool decorShown) {
    for (const auto& o : ui->gameObjecets)
      EXPECT_EQ(o->activeSelf(), !decorShown) << o->Name();
    for (const auto& o : ui->decorObjects)
      EXPECT_EQ(o->activeSelf(), decorShown) << o->Name();
  }

  BuildingManager* buildings = nullptr;
  UIManager* ui = nullptr;
};

TEST_F(DecorViewTest, OpeningTheStartMenuBuildsTheRoomAndLeavingTheViewRunsTheUnlockOnce) {
  int unlocks = 0;
  ui->OpenDecorStartMenu(houseTemplate);
  buildings->AddUnlockAction([&unlocks] { ++unlocks; });
  EXPECT_TRUE(ui->IsDecorStartMenuActive());
  ASSERT_TRUE(manager->CurrentDecorRoom());

  ui->HideDecorStartMenu();
  // The same call switches both ways: this one enters the decor view, the next one leaves it and
  // runs the unlock.
  ui->DecorViewActivation();
  ExpectDecorView(true);
  EXPECT_FALSE(ui->IsDecorStartMenuActive());
  EXPECT_EQ(unlocks, 0) << "the unlock waits while decorating";

  ui->DecorViewActivation();
  ExpectDecorView(false);
  EXPECT_EQ(unlocks, 1);
  EXPECT_FALSE(buildings->HasUnlockAction());

  ui->DecorViewActivation();
  ui->DecorViewActivation();
  EXPECT_EQ(unlocks, 1) << "a second visit runs nothing";
}

// Every pending unlock runs, in the order the buildings left them: a second one never replaces
// the first. One added while they run waits for the next time; a destroyed owner's is skipped.
TEST_F(DecorViewTest, PendingUnlocksAllRunInTheOrderAddedAndADestroyedOwnerIsSkipped) {
  std::vector<std::string> ran;
  buildings->AddUnlockAction([&ran] { ran.push_back("house"); });
  // Adds to the pending unlocks while they are being run, so the run has to cope with the list
  // changing under it.
  buildings->AddUnlockAction([this, &ran] {
    ran.push_back("shop");
    buildings->AddUnlockAction([&ran] { ran.push_back("late"); });
  });
  buildings->UnlockAction();
  EXPECT_EQ(ran, (std::vector<std::string>{"house", "shop"}));
  EXPECT_TRUE(buildings->HasUnlockAction());
  // The first call runs "late"; the second finds nothing pending and must add no entry.
  buildings->UnlockAction();
  buildings->UnlockAction();
  EXPECT_EQ(ran, (std::vector<std::string>{"house", "shop", "late"}));

  engine::GameObject* site = Make("Site");
  // Owned ties the action to the site object, which is destroyed before the unlocks run. The plain
  // lambda added after it shows that a skipped entry doesn't stop the ones behind it.
  buildings->AddUnlockAction(engine::Delegate<>::Owned(site, [&ran] { ran.push_back("site"); }));
  buildings->AddUnlockAction([&ran] { ran.push_back("kiln"); });
  world().DestroyImmediate(site);
  ui->DecorViewActivation();
  ui->DecorViewActivation();
  EXPECT_EQ(ran, (std::vector<std::string>{"house", "shop", "late", "kiln"}));
  // The skipped action must be gone too, not left pending.
  EXPECT_FALSE(buildings->HasUnlockAction());
}

}  // namespace
