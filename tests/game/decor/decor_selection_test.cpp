/*
 * Drives the variant buttons and the progress display in small fixed time steps and checks what
 * they show and when. Both take their content from the manager's current room, so OpenRoom creates
 * the room before it activates them; being shown fills the buttons and resets the number. Taking a
 * variant places it, moves the buttons on to the next group and raises the progress, which the
 * text then catches up with over several frames. Many waits come in pairs, one just short of a
 * delay and one just past it, so that a changed timing fails on one side.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_components.h"
#include "game/decor/decor_progress.h"
#include "game/decor/decor_scroll.h"
#include "game/decor/decor_scroll_button.h"
#include "tests/game/decor/decor_fixture.h"

namespace {

// Fifty steps a second. The waits below are whole multiples of it, so they are not stretched or
// cut by rounding.
constexpr float kDt = 0.02f;

class DecorSelectionTest : public decortest::DecorTest {
 protected:
  // Order matters: the clips come first because AddClips and MakeButtonTemplate look them up by
  // name, and the manager comes before the components that point to it.
  DecorSelectionTest() {
    for (const char* name : {"DecorScrollButton_Show", "DecorScrollButton_Selection",
                             "BuildingCreate_bounce", "Decor3D_rotation", "pulse"}) {
      auto clip = std::make_unique<engine::AnimationClip>();
      clip->SetName(name);
      clip->length = 5.0f;  // long enough to read IsPlaying across the waits below
      clips_.push_back(std::move(clip));
    }
    manager = MakeDecorManager();
    MakeButtonTemplate();

    // Created inactive so that DecorScroll is not enabled while its fields are still empty; Show()
    // enables it once a room exists.
    panel = MakeInactive("DecorSelection");
    scroll = panel->AddComponent<DecorScroll>();
    scroll->decorScrollButton = buttonTemplate;
    scroll->decorManager = manager;
    scroll->choiceParent = Make("Choices", panel);
    engine::GameObject* change = Make("Next", panel);
    changeAnim = AddClips(change, {"pulse"});
    // The default clip, set besides the clip list so that the animation can be played without a
    // name.
    changeAnim->clip = Clip("pulse");
    scroll->changeButtonAnims = {changeAnim};

    progressObject = MakeInactive("Progress");
    progress = progressObject->AddComponent<DecorProgress>();
    progress->decorScroll = scroll;
    progress->decorManager = manager;
    progress->progressText = Make("Text", progressObject)->AddComponent<engine::Text>();
    progress->finishPartcile =
        Make("Finish", progressObject)->AddComponent<engine::ParticleSystem>();
    // Without this the effect could start when its object is first shown, and isPlaying would no
    // longer prove that the finish was reached.
    progress->finishPartcile->playOnAwake = false;
    progress->closButton = Make("Close", progressObject);
    // The display holds the same panel the buttons live in, because it hides that panel when the
    // room is complete.
    progress->decorSelection = panel;
    progress->roomAnim = AddClips(roomParent, {"Decor3D_rotation"});
  }

  // Returns a pointer into clips_, or null for an unknown name. The clips are held by unique_ptr,
  // so the pointers stay valid as the vector grows.
  engine::AnimationClip* Clip(const std::string& name) {
    for (auto& c : clips_)
      if (c->Name() == name) return c.get();
    return nullptr;
  }
  engine::Animation* AddClips(engine::GameObject* go, const std::vector<std::string>& names) {
    auto* a = go->AddComponent<engine::Animation>();
    for (const std::string& n : names)
      a->clips.emplace_back(Clip(n));
    return a;
  }

  // Builds the button that DecorScroll copies once per choice. The parts are templates too, so
  // each copy gets its own icon, get control and check mark.
  void MakeButtonTemplate() {
    engine::GameObject* root = world().CreateTemplate("ChoiceButton");
    buttonTemplate = root->AddComponent<DecorScrollButton>();
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Button>();
    buttonTemplate->buttonImage = root->AddComponent<engine::Image>();
    buttonTemplate->anim = root->AddComponent<engine::Animation>();
    buttonTemplate->anim->clips = {Clip("DecorScrollButton_Show"),
                                   Clip("DecorScrollButton_Selection")};
    buttonTemplate->buttonColor_typeNotSelected = {0.9f, 0.8f, 0.6f, 1};
    buttonTemplate->buttonSprite_notSelected = "panel";
    // Marked() recognises a marked button by this sprite name, so the two must be changed
    // together.
    buttonTemplate->buttonSprite_selected = "ui/decor/selected";
    buttonTemplate->iconImage =
        world().CreateTemplate("Icon", &root->transform())->AddComponent<engine::Image>();
    engine::GameObject* get = world().CreateTemplate("Get", &root->transform());
    buttonTemplate->getButtonAnim = get->AddComponent<engine::Animation>();
    buttonTemplate->getButtonAnim->clips = {Clip("BuildingCreate_bounce")};
    buttonTemplate->checkMark = world().CreateTemplate("Check", &root->transform());
  }

  /// Builds a room of `kinds` × 3 variants and shows the decoration view's panel and display.
  void OpenRoom(const std::vector<std::string>& kinds) {
    choices = MakeChoices(kinds);
    // The kinds are written twice over: sofa, lamp, table, sofa, lamp, table. Kind k therefore has
    // the points k and k + 3 in a room of three kinds, such as 0 and 3 for the sofas.
    std::vector<std::string> pointKinds = kinds;
    pointKinds.insert(pointKinds.end(), kinds.begin(), kinds.end());  // two holder points a kind
    manager->CreateRoom(MakeRoom("Room", pointKinds, choices));
    Show();
  }
  // Needs a current room, except in the test for having none. The panel is shown before the
  // progress display, which refers to it.
  void Show() {
    panel->SetActive(true);
    progressObject->SetActive(true);
  }
  void Hide() {
    panel->SetActive(false);
    progressObject->SetActive(false);
  }
  // Turns seconds into whole steps. Adding 0.5 rounds to the nearest, since 0.14 / 0.02 in floats
  // may land just under 7 and would be cut to 6.
  void Wait(float seconds) { Steps(static_cast<int>(seconds / kDt + 0.5f), kDt); }

  // i counts over all the buttons in choice order, not within the shown group.
  DecorScrollButton* Button(size_t i) const { return scroll->allButtons[i].Get(); }
  /// Indices of the buttons whose objects are shown.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (size_t i = 0; i < scroll->allButtons.size(); ++i)
      if (Button(i)->gameObject().activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  // Reads the background sprite, not the check mark, to find the marked buttons.
  std::vector<int> Marked() const {
    std::vector<int> out;
    for (size_t i = 0; i < scroll->allButtons.size(); ++i)
      if (Button(i)->buttonImage->sprite == "ui/decor/selected") out.push_back(static_cast<int>(i));
    return out;
  }
  /// Takes the variant of button i through its get control.
  void Take(size_t i) { Button(i)->Button_Get(); }
  /// Runs frames until the text task ends, recording every shown text.
  std::vector<std::string> RunText() {
    std::vector<std::string> texts{progress->progressText->text};
    for (int frame = 0; frame < 200 && progress->currentProgress != progress->nextProgress;
         ++frame) {
      Step(kDt);
      texts.push_back(progress->progressText->text);
    }
    return texts;
  }

  std::vector<std::unique_ptr<engine::AnimationClip>> clips_;
  DecorManager* manager = nullptr;
  DecorScrollButton* buttonTemplate = nullptr;
  engine::GameObject* panel = nullptr;
  DecorScroll* scroll = nullptr;
  engine::Animation* changeAnim = nullptr;
  engine::GameObject* progressObject = nullptr;
  DecorProgress* progress = nullptr;
  std::vector<DecorPack*> choices;
};

TEST_F(DecorSelectionTest, ButtonsAreMadeFromTheTemplateOnePerChoiceInOrder) {
  OpenRoom({"sofa", "lamp", "table"});
  ASSERT_EQ(scroll->allButtons.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    const DecorScrollButton& b = *Button(i);
    // The button keeps the template it stands for, in list order, which is why the tests can use
    // one index for both buttons and choices.
    EXPECT_EQ(b.decorPack.Get(), choices[i]);
    EXPECT_EQ(b.iconImage->sprite, choices[i]->icon);
    EXPECT_FALSE(b.checkMark->activeSelf());
    EXPECT_EQ(b.buttonImage->color, (engine::Color{0.9f, 0.8f, 0.6f, 1}));
    EXPECT_EQ(&b.gameObject().transform().parent()->gameObject(), scroll->choiceParent.Get());
  }
  // On the first showing there are no earlier buttons to hide.
  EXPECT_TRUE(log().Contains("DecorScroll   OnEnable   hideCount 0"));
}

TEST_F(DecorSelectionTest, AGroupIsRevealedHalfASecondLaterOneShowClipEvery014Seconds) {
  OpenRoom({"sofa", "lamp", "table"});
  EXPECT_TRUE(Shown().empty());
  // 23 steps, just short of the half second; the next wait ends at 0.52 s, just past it.
  Wait(0.46f);
  EXPECT_TRUE(Shown().empty());
  Wait(0.06f);
  // All three objects appear together, but their show clips start one after another: the first
  // now, the second by 0.66 s and the third by 0.80 s.
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(Button(0)->anim->IsPlaying("DecorScrollButton_Show"));
  EXPECT_FALSE(Button(1)->anim->isPlaying());
  Wait(0.14f);
  EXPECT_TRUE(Button(1)->anim->IsPlaying("DecorScrollButton_Show"));
  EXPECT_FALSE(Button(2)->anim->isPlaying());
  Wait(0.14f);
  EXPECT_TRUE(Button(2)->anim->IsPlaying("DecorScrollButton_Show"));
}

TEST_F(DecorSelectionTest, ARevealedGroupIsLaidOutInARowWhenASpacingIsSet) {
  scroll->buttonSpacing = 120;
  OpenRoom({"sofa", "lamp"});
  // The first buttons of two groups, to show that the layout is made for each group as it is
  // revealed and counts slots within the group.
  for (int group : {0, 3}) {
    Wait(0.6f);
    for (int slot = 0; slot < 3; ++slot) {
      const auto* rect = Button(group + slot)->GetComponent<engine::RectTransform>();
      // The row is centred: slots 0, 1 and 2 land at -120, 0 and 120.
      EXPECT_FLOAT_EQ(rect->anchoredPosition.x, (slot - 1) * 120.0f) << group + slot;
    }
    scroll->ChangeButtons(true);
  }
}

// Four kinds make 12 buttons, so the last group starts at 9. Going on from 9, by button or by
// taking, gives 0, and going back from 0 gives 9.
TEST_F(DecorSelectionTest, GroupsWrapAtBothEnds) {
  OpenRoom({"sofa", "lamp", "table", "rug"});
  struct Move {
    const char* what;
    int expectedFirst;
  };
  // "next"/"back" are the change buttons; "take" takes the first shown variant.
  const std::vector<Move> moves = {{"next", 3}, {"next", 6}, {"take", 9}, {"take", 0},
                                   {"back", 9}, {"back", 6}, {"next", 9}, {"next", 0}};
  for (const Move& move : moves) {
    const std::string what = move.what;
    if (what == "take") {
      // Needs a revealed group, as front() of an empty list is undefined. The wait after each
      // earlier move provides it, so "take" cannot be the first move.
      Take(static_cast<size_t>(Shown().front()));
    } else {
      scroll->ChangeButtons(what == "next");
    }
    EXPECT_TRUE(Shown().empty()) << "the group hides at once";
    // Longer than the half-second delay before a group appears.
    Wait(0.6f);
    const int f = move.expectedFirst;
    EXPECT_EQ(Shown(), (std::vector<int>{f, f + 1, f + 2})) << "after " << what;
  }
}

TEST_F(DecorSelectionTest, ATapPreviewsTheVariantInTheRoomAndMarksItWithinItsKind) {
  OpenRoom({"sofa", "lamp", "table"});
  Wait(0.6f);
  Button(1)->Button_Show();
  DecorRoom* room = manager->CurrentDecorRoom();
  // The two sofa points; the lamp's point checked next must stay empty.
  for (int i : {0, 3})
    EXPECT_EQ(room->decorHolderPoints[i]->currentDecorPack.Get(), choices[1]);
  EXPECT_EQ(room->decorHolderPoints[1]->currentDecorPack.Get(), nullptr);
  EXPECT_EQ(Marked(), (std::vector<int>{1}));
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2})) << "a tap does not move on";

  // The change buttons are pointed at a second after the tap.
  Wait(0.96f);
  // 0.96 s after the tap, still short of one second; the next wait brings it to 1.02 s.
  EXPECT_FALSE(changeAnim->isPlaying());
  Wait(0.06f);
  EXPECT_TRUE(changeAnim->IsPlaying("pulse"));

  // The UI button of the copy is wired to the tap.
  Button(2)->GetComponent<engine::Button>()->Click();
  // The mark moves from button 1 to button 2, because a kind has one marked variant at a time.
  EXPECT_EQ(Marked(), (std::vector<int>{2}));
  EXPECT_EQ(room->decorHolderPoints[0]->currentDecorPack.Get(), choices[2]);
}

TEST_F(DecorSelectionTest, TwoQuickTapsBounceOnlyTheLastVariantsGetControl) {
  OpenRoom({"sofa", "lamp", "table"});
  Wait(0.6f);
  Button(1)->Button_Show();
  // Short enough that the first tap's bounce is still waiting when the second tap comes.
  Wait(0.2f);
  Button(2)->Button_Show();
  Wait(0.34f);  // 0.54 s after the first tap
  // The first bounce would have been due by now, so its silence shows that the second tap
  // cancelled it. For the second tap just 0.34 s have passed.
  EXPECT_FALSE(Button(1)->getButtonAnim->isPlaying());
  EXPECT_FALSE(Button(2)->getButtonAnim->isPlaying());
  Wait(0.2f);
  EXPECT_FALSE(Button(1)->getButtonAnim->isPlaying());
  // Now 0.54 s after the second tap, so its own bounce has started.
  EXPECT_TRUE(Button(2)->getButtonAnim->IsPlaying("BuildingCreate_bounce"));
}

TEST_F(DecorSelectionTest, TakingEachOfThreeKindsRunsTo33Then66Then100AndFinishes) {
  OpenRoom({"sofa", "lamp", "table"});
  EXPECT_EQ(progress->progressText->text, "0 %");
  struct Stage {
    size_t take;
    const char* logLine;
    const char* shown;
  };
  // The percentage is cut to a whole number: 1 * 100 / 3 gives 33 and 2 * 100 / 3 gives 66. The
  // buttons 1, 4 and 8 each belong to a different kind.
  const std::vector<Stage> steps = {
      {1, "Progress   selected 1  all 3   nextProgress 33", "33 %"},
      {4, "Progress   selected 2  all 3   nextProgress 66", "66 %"},
      {8, "Progress   selected 3  all 3   nextProgress 100", "100 %"}};
  // Kept across the stages, so the number may not drop back when the next run-up starts either.
  int last = 0;
  for (const Stage& s : steps) {
    // Lets the next group appear before one of its buttons is used.
    Wait(0.6f);
    Take(s.take);
    EXPECT_TRUE(log().Contains(s.logLine));
    const std::vector<std::string> texts = RunText();
    EXPECT_GT(texts.size(), 5u) << "the number runs up over several frames";
    for (const std::string& t : texts) {
      // stoi stops at the space, so "33 %" reads as 33.
      const int value = std::stoi(t);
      EXPECT_GE(value, last) << t;
      last = value;
    }
    EXPECT_EQ(texts.back(), s.shown);
    if (std::string(s.shown) != "100 %") {
      EXPECT_FALSE(progress->finishPartcile->isPlaying());
      EXPECT_TRUE(panel->activeSelf());
    }
  }
  // The finish starts on the next frame, when the task sees the number at its target.
  EXPECT_FALSE(progress->finishPartcile->isPlaying());
  Step(kDt);
  EXPECT_TRUE(progress->finishPartcile->isPlaying());
  EXPECT_TRUE(progress->roomAnim->IsPlaying("Decor3D_rotation"));
  EXPECT_TRUE(panel->activeSelf());
  // The panel outlives the start of the finish for a moment: it is still there after 0.08 s and
  // gone after 0.12 s.
  Wait(0.08f);
  EXPECT_TRUE(panel->activeSelf());
  Wait(0.04f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(progress->closButton->activeSelf());
  // 2.02 s after the finish started the close button is still hidden; the next wait reaches 2.16
  // s, when it must be there.
  Wait(1.9f);
  EXPECT_FALSE(progress->closButton->activeSelf());
  Wait(0.14f);
  EXPECT_TRUE(progress->closButton->activeSelf());

  // Another variant taken after the end does not play the finish again.
  progress->finishPartcile->Stop();
  // Called directly, since the panel with the buttons is hidden by now. The effect was stopped
  // first, so emission would mean a second finish.
  progress->OnPackTaken(choices[0]);
  Wait(0.2f);
  EXPECT_FALSE(progress->finishPartcile->isEmitting());
  EXPECT_EQ(progress->progressText->text, "100 %");
}

TEST_F(DecorSelectionTest, AKindTakenTwiceCountsOnce) {
  OpenRoom({"sofa", "lamp", "table"});
  Wait(0.6f);
  // Taking moves on to the lamps, so the test has to step back to reach another sofa.
  Take(0);
  RunText();
  scroll->ChangeButtons(false);  // back to the sofas
  Wait(0.6f);
  Take(2);
  EXPECT_TRUE(log().Contains("Progress   selected 1  all 3   nextProgress 33"));
  // Each take writes its line, and the second one repeats the numbers of the first: the list of
  // taken kinds did not grow.
  EXPECT_EQ(log().Count("Progress   selected 1  all 3   nextProgress 33"), 2);
  RunText();
  EXPECT_EQ(progress->progressText->text, "33 %");
  EXPECT_EQ(manager->CurrentDecorRoom()->decorHolderPoints[0]->currentDecorPack.Get(), choices[2])
      << "the new variant is still placed";
}

TEST_F(DecorSelectionTest, ShowingThePanelAgainStartsFromZeroAndKeepsTheGroup) {
  OpenRoom({"sofa", "lamp", "table"});
  Wait(0.6f);
  Take(0);
  RunText();
  Wait(0.6f);
  ASSERT_EQ(Shown(), (std::vector<int>{3, 4, 5}));
  Hide();

  // A different room with the same choices, so that a reset is needed while the group on show
  // still makes sense.
  manager->CreateRoom(MakeRoom("Room2", {"sofa", "lamp", "table"}, choices));
  // Drops the lines of the first visit; the "selected 1" line checked at the end would otherwise
  // be found there already.
  log().Clear();
  Show();
  EXPECT_TRUE(log().Contains("DecorScroll   OnEnable   hideCount 9"));
  // Nine and not eighteen: showing the panel again does not pile up buttons.
  EXPECT_EQ(scroll->choiceParent->ChildCount(), 9);
  EXPECT_EQ(progress->progressText->text, "0 %");
  EXPECT_EQ(progress->currentProgress, 0);
  EXPECT_TRUE(progress->selectedTypeList.empty());
  EXPECT_EQ(progress->allTypeList, (std::vector<std::string>{"sofa", "lamp", "table"}));
  EXPECT_TRUE(Marked().empty());
  Wait(0.6f);
  // The lamps were on show when the panel was hidden, and they come back although the progress
  // starts over.
  EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5}));
  Take(3);
  EXPECT_TRUE(log().Contains("Progress   selected 1  all 3   nextProgress 33"));
}

TEST_F(DecorSelectionTest, AChoiceListThatIsNotWholeGroupsIsReportedAndShowsWhatExists) {
  choices = MakeChoices({"sofa", "lamp"});
  // Leaves five choices: three sofas and two lamps.
  choices.pop_back();
  manager->CreateRoom(MakeRoom("OddRoom", {"sofa", "lamp"}, choices));
  Show();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "decor: DecorRoom 'OddRoom': choiceList has 5 choices, not a whole "
                             "number of groups of 3 (DecorScroll 'DecorSelection')"));
  Wait(0.6f);
  scroll->ChangeButtons(true);
  Wait(0.6f);
  // The group starting at 3 has a third place, 5, which does not exist and is simply left out.
  EXPECT_EQ(Shown(), (std::vector<int>{3, 4}));
  scroll->ChangeButtons(true);  // 6 wraps to 1
  Wait(0.6f);
  // The start wraps by the number of choices, 6 - 5 = 1, so from here on a group may mix kinds:
  // two sofas and the first lamp.
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
}

TEST_F(DecorSelectionTest, WithoutARoomThePanelAndDisplayShowNothingAndKeepWorking) {
  // No CreateRoom call comes before this, so the manager has no current room.
  Show();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             "decor: DecorScroll 'DecorSelection': no current room to show"));
  EXPECT_TRUE(scroll->allButtons.empty());
  // With no buttons there is nothing to wrap around, and both directions must cope with a count of
  // zero.
  scroll->ChangeButtons(false);
  scroll->ChangeButtons(true);
  Wait(0.6f);
  EXPECT_EQ(progress->progressText->text, "0 %");
  // There are no kinds to divide by, so the share of taken kinds needs a fixed answer.
  progress->OnPackTaken(MakeVariant("sofa", 0));
  RunText();
  EXPECT_EQ(progress->progressText->text, "100 %") << "a room without kinds counts as done";
}

}  // namespace
