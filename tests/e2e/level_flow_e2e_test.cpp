// Level flow end to end, headless, from the real start-up scene on a real save file: the
// autopilot plays level 1 to the level-complete panel, Next stores the next level number and
// opens the next level through the loading scene; a restart, and a process killed right after
// Next, land in that level.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "app/autopilot/autopilot.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/hud/level_complete_panel.h"
#include "game/items/game_layers.h"
#include "game/shell/level_manager.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kPerSecond = 60;

// One start of the game: the start-up scene in a fresh World on the current save store,
// stepped until the stored level's scene is open.
class Game {
 public:
  Game() {
    engine::Random::InitState(11);
    EXPECT_TRUE(GameLayers::Load(world));
    engine::InputSystem::Install(world).SetScreenSize(720, 1280);
    engine::UISystem::Install(world);
    started = engine::SceneManager::Of(world).LoadNow("startup").ok;
    if (started) started = RunUntil(30, [this] { return Panel() != nullptr; });
  }
  ~Game() { world.SendApplicationQuit(); }

  bool RunUntil(double seconds, const std::function<bool()>& done) {
    for (int frame = 1; frame <= seconds * kPerSecond; ++frame) {
      world.Step(kDt);
      if (done()) return true;  // every frame: the autopilot's tap may follow within frames
    }
    return done();
  }

  std::string Scene() const { return engine::SceneManager::GetActiveScene().name; }
  LevelCompletePanel* Panel() const { return LevelCompletePanel::Instance(); }
  bool PanelOpen() const { return Panel() && Panel()->IsActive(); }
  engine::Button* NextButton() const {
    engine::GameObject* content = Panel() ? Panel()->content.Get() : nullptr;
    return content ? content->GetComponentInChildren<engine::Button>() : nullptr;
  }

  engine::World world;
  bool started = false;
};

class LevelFlowE2ETest : public ::testing::Test {
 protected:
  LevelFlowE2ETest() {
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    OpenSave();
  }
  ~LevelFlowE2ETest() override {
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }
  void OpenSave() {
    engine::Store::SetCurrent(nullptr);  // closes the file first
    engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(dir_ / "save.db"));
    ASSERT_FALSE(engine::Store::Current().IsInMemory());
  }
  // Level 1 as a finished game leaves it: every site and the market's mission done.
  static void FinishLevelOne() {
    for (const char* key : {"workshop", "house", "kiln", "shop", "townHall", "market"})
      engine::Store::SetInt(std::string(key) + "_isCompleted", 1);
  }
  void ExpectNoErrors() const {
    for (const engine::LogLine& line : log_.Lines())
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }

  engine::testing::TempDir dir_;
  engine::LogCapture log_;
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
    // Restarting while the panel is up brings the panel back.
    ASSERT_TRUE(game.RunUntil(10, [&] { return game.PanelOpen(); }));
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

// The child: opens a finished level 1, taps Next, tells the parent and waits to be killed.
[[noreturn]] void NextThenHold(const std::filesystem::path& save, int fd, int hold) {
  engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(save));
  engine::Analytics::SetCurrent(engine::Analytics::InMemory());
  Game game;
  if (!game.started) _exit(2);
  if (!game.RunUntil(10, [&] { return game.PanelOpen(); })) _exit(3);
  game.NextButton()->Click();
  const char byte = 1;
  if (write(fd, &byte, 1) != 1) _exit(4);
  char wait;
  while (read(hold, &wait, 1) < 0 && errno == EINTR) {
  }
  _exit(5);
}

TEST_F(LevelFlowE2ETest, AProcessKilledRightAfterNextStartsInTheNextLevel) {
  FinishLevelOne();
  engine::Store::SetCurrent(nullptr);
  int fds[2], hold[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    close(hold[1]);
    NextThenHold(dir_ / "save.db", fds[1], hold[0]);
  }
  close(fds[1]);
  close(hold[0]);
  char byte = 0;
  ASSERT_EQ(read(fds[0], &byte, 1), 1) << "the child stopped before Next";
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(fds[0]);
  close(hold[1]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  OpenSave();
  EXPECT_EQ(engine::Store::GetInt("LN"), 2);
  Game game;
  ASSERT_TRUE(game.started);
  EXPECT_EQ(game.Scene(), "level2");
}

}  // namespace
