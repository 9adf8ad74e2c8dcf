// Levels 2 and 3 played end to end by the autopilot, headless, from the start-up scene on a
// fresh save whose level number points at them: every site of the level completes within its
// design bound (10 to 25 simulated minutes for the autopilot), the multi-order sites of level 3
// serve all their orders, and the level-complete panel opens.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/autopilot/autopilot.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/hud/level_complete_panel.h"
#include "game/items/game_layers.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Case {
  int level;
  const char* scene;
  int orders;  // completed orders, the market's mission included
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.scene;
}

class LevelsPlayTest : public ::testing::TestWithParam<Case> {
 protected:
  LevelsPlayTest() {
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  }
  ~LevelsPlayTest() override {
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }
  engine::LogCapture log_;
};

TEST_P(LevelsPlayTest, TheAutopilotFinishesTheLevelWithinItsBound) {
  const Case c = GetParam();
  engine::Store::SetInt("LN", c.level);
  engine::Random::InitState(17);
  engine::World world;
  ASSERT_TRUE(GameLayers::Load(world));
  engine::InputSystem::Install(world).SetScreenSize(720, 1280);
  engine::UISystem::Install(world);
  ASSERT_TRUE(engine::SceneManager::Of(world).LoadNow("startup").ok);
  for (int i = 0; i < 30 * 60 && !LevelCompletePanel::Instance(); ++i)
    world.Step(kDt);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name, c.scene);

  Autopilot& pilot = Autopilot::Install(world);
  std::string progress;
  pilot.onProgress = [&progress](const std::string& line) { progress += line + "\n"; };
  int frames = 0;
  const int limit = 25 * 60 * 60;
  for (; frames < limit && !pilot.AllSitesComplete(); ++frames)
    world.Step(kDt);
  for (int i = 0; i < 60; ++i)
    world.Step(kDt);  // the last order's line, a frame later
  const Autopilot::Summary s = pilot.summary();
  ASSERT_TRUE(pilot.AllSitesComplete()) << pilot.SummaryLine() << "\n" << progress;
  EXPECT_GE(s.seconds, 10 * 60.0) << "the level is meant to ask for ten minutes at least\n"
                                  << progress;
  EXPECT_EQ(s.ordersDone, c.orders) << progress;
  EXPECT_GE(s.sitesTotal, 6);
  // The moment: the panel opens over the finished town.
  for (int i = 0; i < 5 * 60 && !LevelCompletePanel::Instance()->IsActive(); ++i)
    world.Step(kDt);
  EXPECT_TRUE(LevelCompletePanel::Instance()->IsActive());
  world.SendApplicationQuit();
  for (const engine::LogLine& line : log_.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// Level 2: seven sites, one order each. Level 3: six sites, the well three times and the
// forge twice, and the market's mission.
INSTANTIATE_TEST_SUITE_P(Levels, LevelsPlayTest,
                         ::testing::Values(Case{2, "level2", 7}, Case{3, "level3", 10}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
