// Level flow end to end, headless, from the real start-up scene on a real save file: the
// autopilot plays level 1 to the level-complete panel, Next stores the next level number and
// opens the next level through the loading scene; a restart, and a process killed right after
// Next, land in that level.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/autopilot/autopilot.h"
#include "engine/core/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/hud/level_complete_panel.h"
#include "tests/support/level/level_fixture.h"

namespace {

constexpr float kDt = testkit::kLevelDt;
constexpr int kEveryFrame = 1;  // the autopilot's tap may follow within frames

// One start of the game from the start-up scene, stepped until the stored level's scene is open.
class Game : public testkit::Level {
 public:
  Game() : Level(testkit::LevelOptions{.seed = 11, .scene = "startup"}) {
    started = loaded && RunUntil(
                            30, [this] { return Panel() != nullptr; }, kEveryFrame);
  }

  bool RunUntil(double seconds, const std::function<bool()>& done, int checkEvery = kEveryFrame) {
    return Level::RunUntil(seconds, done, checkEvery);
  }
  std::string Scene() const { return engine::SceneManager::GetActiveScene().name; }
  LevelCompletePanel* Panel() const { return LevelCompletePanel::Instance(); }
  bool PanelOpen() const { return Panel() && Panel()->IsActive(); }
  engine::Button* NextButton() const {
    engine::GameObject* content = Panel() ? Panel()->content.Get() : nullptr;
    return content ? content->GetComponentInChildren<engine::Button>() : nullptr;
  }

  bool started = false;
};

class LevelFlowE2ETest : public testkit::SaveFileTest {
 protected:
  // Level 1 as a finished game leaves it: every site and the market's mission done.
  static void FinishLevelOne() {
    for (const char* key : {"workshop", "house", "kiln", "shop", "townHall", "market"})
      engine::Store::SetInt(std::string(key) + "_isCompleted", 1);
  }
};

TEST_F(LevelFlowE2ETest, TheAutopilotPlaysLevelOneToTheCompletePanelAndNextOpensLevelTwo) {
  Game game;
  ASSERT_TRUE(game.started);
  const std::string first = game.Scene();
  EXPECT_EQ(first, "playable");
  Autopilot& pilot = Autopilot::Install(game.world);
  ASSERT_TRUE(game.RunUntil(1800, [&] { return game.PanelOpen(); }))
      << pilot.SummaryLine() << " at: " << pilot.goal();
  EXPECT_TRUE(pilot.AllSitesComplete());
  const std::string summary = game.Panel()->summaryText->text;
  EXPECT_NE(summary.find("Time "), std::string::npos) << summary;
  EXPECT_EQ(summary.find("Items collected 0"), std::string::npos) << summary;
  EXPECT_TRUE(game.Panel()->townCamera->activeSelf());
  EXPECT_EQ(game.Panel()->titleText->text, "Level 1 complete");
  EXPECT_EQ(engine::Store::GetInt("LN", 1), 1);

  // The autopilot taps Next as a finger would: the number is stored, then the loading scene.
  ASSERT_TRUE(game.RunUntil(10, [&] { return engine::Store::GetInt("LN", 1) == 2; }))
      << "at: " << pilot.goal();
  const engine::Ref<LevelCompletePanel> old = game.Panel();
  ASSERT_TRUE(game.RunUntil(30, [&] { return !old && game.Panel(); }));
  EXPECT_EQ(game.Scene(), "level2");
  EXPECT_EQ(engine::Store::GetInt("LN"), 2);  // one tap counted
  // A second tap of the button before the load counts once too.
  game.Panel()->Show();
  game.NextButton()->Click();
  game.NextButton()->Click();
  EXPECT_EQ(engine::Store::GetInt("LN"), 3);
  game.world.Step(kDt);
  EXPECT_EQ(game.Scene(), "loading");
  const engine::Ref<LevelCompletePanel> second = game.Panel();
  ASSERT_TRUE(game.RunUntil(30, [&] { return !second && game.Panel(); }));
  EXPECT_EQ(game.Scene(), "level3");
  EXPECT_FALSE(game.PanelOpen());
  ExpectNoErrors();
}

TEST_F(LevelFlowE2ETest, ARestartAfterNextResumesInTheNextLevelAndAStoredLevelWraps) {
  FinishLevelOne();
  {
    Game game;
    ASSERT_TRUE(game.started);
    // Restarting while the panel is up brings the panel back, without the drag hint (still
    // up, since the vehicle has not moved) peeking out from under it.
    EXPECT_TRUE(game.Shown("HUD/Hint"));
    ASSERT_TRUE(game.RunUntil(10, [&] { return game.PanelOpen(); }));
    EXPECT_FALSE(game.Shown("HUD/Hint"));
  }
  OpenSave();
  {
    Game game;
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.RunUntil(10, [&] { return game.PanelOpen(); }));
    const engine::Ref<LevelCompletePanel> old = game.Panel();
    game.NextButton()->Click();
    ASSERT_TRUE(game.RunUntil(30, [&] { return !old && game.Panel(); }));
  }
  OpenSave();
  EXPECT_EQ(engine::Store::GetInt("LN"), 2);
  Game again;
  ASSERT_TRUE(again.started);
  EXPECT_EQ(again.Scene(), "level2");
  ExpectNoErrors();
}

TEST_F(LevelFlowE2ETest, AfterTheLastLevelTheListWrapsAndTheNumberCountsOn) {
  engine::Store::SetInt("LN", 3);
  for (const char* key : {"l3_camp", "l3_well", "l3_forge", "l3_lodge", "l3_tavern", "l3_keep"})
    engine::Store::SetInt(std::string(key) + "_isCompleted", 1);
  Game game;
  ASSERT_TRUE(game.started);
  EXPECT_EQ(game.Scene(), "level3");
  ASSERT_TRUE(game.RunUntil(10, [&] { return game.PanelOpen(); }));
  EXPECT_EQ(game.Panel()->titleText->text, "Level 3 complete");
  const engine::Ref<LevelCompletePanel> old = game.Panel();
  game.NextButton()->Click();
  ASSERT_TRUE(game.RunUntil(30, [&] { return !old && game.Panel(); }));
  EXPECT_EQ(game.Scene(), "playable");
  EXPECT_EQ(engine::Store::GetInt("LN"), 4);
  ExpectNoErrors();
}

TEST_F(LevelFlowE2ETest, AProcessKilledRightAfterNextStartsInTheNextLevel) {
  FinishLevelOne();
  // The child opens the finished level 1, taps Next, tells the parent and waits to be killed.
  testkit::KilledChild child(SavePath(), [](const auto& report, const auto& hold) {
    Game game;
    if (!game.started || !game.RunUntil(10, [&] { return game.PanelOpen(); })) return;
    game.NextButton()->Click();
    if (report(1)) hold();
  });
  int32_t next = 0;
  ASSERT_TRUE(child.Next(&next)) << "the child stopped before Next";
  child.Kill(next);

  OpenSave();
  EXPECT_EQ(engine::Store::GetInt("LN"), 2);
  Game game;
  ASSERT_TRUE(game.started);
  EXPECT_EQ(game.Scene(), "level2");
}

}  // namespace
