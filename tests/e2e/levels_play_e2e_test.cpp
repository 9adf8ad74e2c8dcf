// Levels 2 and 3 played end to end by the autopilot, headless, from the start-up scene on a
// fresh save file (the shared level fixture) whose level number points at them: every site of
// the level completes within its design bound (10 to 25 simulated minutes for the autopilot), the
// multi-order sites of level 3 serve all their orders, the level-complete panel opens and the
// autopilot's tap on Next opens the next level (after the third, the first again).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/autopilot/autopilot.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/hud/level_complete_panel.h"
#include "tests/support/level/level_fixture.h"

namespace {

struct Case {
  int level;
  const char* scene;
  int orders;        // completed orders, the market's mission included
  const char* next;  // the scene Next opens
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.scene;
}

class LevelsPlayTest : public testkit::SaveFileTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LevelsPlayTest, TheAutopilotFinishesTheLevelWithinItsBound) {
  const Case c = GetParam();
  engine::Store::SetInt("LN", c.level);
  testkit::Level level(17, "startup");
  ASSERT_TRUE(level.loaded);
  level.RunUntil(30, [] { return LevelCompletePanel::Instance() != nullptr; });
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name, c.scene);

  Autopilot& pilot = level.Pilot();
  // Until the autopilot has reported the last order, a planning step after the last site.
  level.RunUntil(25 * 60, [&] { return pilot.LevelDone(); });
  const Autopilot::Summary s = pilot.summary();
  const std::string progress = level.ProgressText();
  ASSERT_TRUE(pilot.LevelDone()) << pilot.SummaryLine() << "\n" << progress;
  EXPECT_GE(s.seconds, 10 * 60.0) << "the level is meant to ask for ten minutes at least\n"
                                  << progress;
  EXPECT_EQ(s.ordersDone, c.orders) << progress;
  EXPECT_GE(s.sitesTotal, 6);
  // The moment: the panel opens over the finished town, and the autopilot taps its Next.
  bool panelSeen = false;
  for (int frame = 0; frame < 40 * 60 && engine::SceneManager::GetActiveScene().name != c.next;
       ++frame) {
    level.world.Step(1.0f / 60.0f);  // every frame: the tap follows the panel within a second
    if (LevelCompletePanel* panel = LevelCompletePanel::Instance(); panel && panel->IsActive())
      panelSeen = true;
  }
  EXPECT_TRUE(panelSeen);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, c.next);
  EXPECT_EQ(engine::Store::GetInt("LN"), c.level + 1);
  level.Quit();
  for (const engine::LogLine& line : log_.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// Level 2: seven sites, one order each. Level 3: six sites, the well three times and the
// forge twice, and the market's mission.
INSTANTIATE_TEST_SUITE_P(Levels, LevelsPlayTest,
                         ::testing::Values(Case{2, "level2", 7, "level3"},
                                           Case{3, "level3", 10, "playable"}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
