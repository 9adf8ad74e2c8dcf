// The quit prompt: the content stays up through the close clip, a new Show during it opens the
// prompt again, a prompt switched off half-way ends closed, and Leave asks the app to quit.
#include "game/shell/quit_prompt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "tests/support/world_fixture.h"

namespace {

// Builds a prompt with a 0.3 s open clip and a 0.3 s close clip, and counts its events. Tests move
// time in steps of 0.1 s to land before or after the end of a clip.
class QuitPromptTest : public testkit::WorldTest {
 protected:
  QuitPromptTest() {
    GameUIPanelsManager::Reset();
    // The root stays inactive until the clips, content and animation are assigned, so the prompt
    // is first switched on with its setup complete.
    root = MakeInactive("prompt");
    content = Make("content", root);
    content->SetActive(false);
    anim = root->AddComponent<engine::Animation>();
    for (const char* name : {QuitPrompt::openClip, QuitPrompt::closeClip}) {
      clips.push_back(std::make_unique<engine::AnimationClip>());
      clips.back()->SetName(name);
      clips.back()->length = 0.3f;
      // The animation gets plain pointers while the fixture's vector owns the clips. Holding them
      // by unique_ptr keeps their addresses stable when the vector grows.
      anim->clips.push_back(clips.back().get());
    }
    prompt = root->AddComponent<QuitPrompt>();
    prompt->content = content;
    prompt->anim = anim;
    prompt->OpenedEvent.Add([this] { ++opened; });
    prompt->ClosedEvent.Add([this] { ++closed; });
    root->SetActive(true);
    Step(0.1f);
  }
  ~QuitPromptTest() override { GameUIPanelsManager::Reset(); }

  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  engine::GameObject* root = nullptr;
  engine::GameObject* content = nullptr;
  engine::Animation* anim = nullptr;
  QuitPrompt* prompt = nullptr;
  int opened = 0, closed = 0;
};

TEST_F(QuitPromptTest, TheContentStaysUpUntilTheCloseClipHasPlayed) {
  prompt->Show();
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_TRUE(content->activeSelf());
  EXPECT_TRUE(anim->IsPlaying(QuitPrompt::openClip));
  EXPECT_EQ(GameUIPanelsManager::ActivePanels(), 0) << "a pop-up";
  // 0.5 s is enough for the 0.3 s open clip to finish before the close begins.
  Steps(5, 0.1f);
  prompt->Hide();
  EXPECT_FALSE(prompt->IsOpen()) << "closing counts as closed";
  EXPECT_TRUE(anim->IsPlaying(QuitPrompt::closeClip));
  prompt->Hide();  // a second Stay while it closes changes nothing
  // 0.2 s into the 0.3 s close clip the content must still show. Two more steps make 0.4 s, past
  // its end, and only then do the content and the closed event follow.
  Steps(2, 0.1f);
  EXPECT_TRUE(content->activeSelf()) << "the clip is still playing";
  EXPECT_EQ(closed, 0);
  Steps(2, 0.1f);
  EXPECT_FALSE(content->activeSelf());
  EXPECT_FALSE(prompt->IsActive());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
}

TEST_F(QuitPromptTest, ShowDuringTheCloseClipOpensAgainAtOnce) {
  prompt->Show();
  Steps(5, 0.1f);
  prompt->Hide();
  Step(0.1f);
  prompt->Show();
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_TRUE(anim->IsPlaying(QuitPrompt::openClip));
  // A full second is well past the 0.3 s close clip, so a close left pending by the interrupted
  // Hide would have taken effect by now.
  Steps(10, 0.1f);
  EXPECT_TRUE(content->activeSelf()) << "the stopped close does not hide it later";
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(opened, 1) << "it never closed, so it did not open again";
}

TEST_F(QuitPromptTest, WithoutItsClipsItHidesAtOnce) {
  struct Case {
    const char* what;
    bool keepAnimation;  // an Animation without the clips: a configuration error
  };
  for (const Case c : {Case{"no animation", false}, Case{"no clips", true}}) {
    SCOPED_TRACE(c.what);
    // Both cases run without clips. They differ in whether the prompt still has an Animation:
    // having none is accepted silently, having one that lacks the clip is logged as an error.
    anim->clips.clear();
    prompt->anim = c.keepAnimation ? anim : nullptr;
    log().Clear();
    prompt->Show();
    EXPECT_TRUE(prompt->IsOpen());
    prompt->Hide();
    // No step lies between Hide and this check, so the content has to go within the call itself.
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(log().Contains(engine::LogLevel::Error,
                             "shell: QuitPrompt on 'prompt': no animation clip 'QuitPrompt_Close'"),
              c.keepAnimation);
  }
}

TEST_F(QuitPromptTest, SwitchedOffWhileClosingItEndsClosed) {
  prompt->Show();
  Steps(5, 0.1f);
  prompt->Hide();
  // No time passes after this, so switching the object off must itself finish the close: hide the
  // content, drop the active state and raise the closed event once.
  root->SetActive(false);
  EXPECT_FALSE(content->activeSelf());
  EXPECT_FALSE(prompt->IsActive());
  EXPECT_EQ(closed, 1);
  root->SetActive(true);
  prompt->Show();
  EXPECT_TRUE(prompt->IsOpen()) << "it opens again when back";
  EXPECT_TRUE(content->activeSelf());
}

TEST_F(QuitPromptTest, LeaveAsksTheAppToQuit) {
  prompt->Show();
  EXPECT_FALSE(world().quitRequested());
  prompt->Leave();
  EXPECT_TRUE(world().quitRequested());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Info, "shell: leaving the game"));
}

}  // namespace
