// The autopilot's scene-reading parts on the real level: what the SceneView learns from the
// station and harvest components, which buttons ScreenTaps finds by the operation they call,
// and the Planner's first steps on a fresh save, each without the others' help where it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/autopilot/driver.h"
#include "app/autopilot/planner.h"
#include "app/autopilot/scene_view.h"
#include "app/autopilot/screen_taps.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_system.h"
#include "game/harvest/damageable.h"
#include "game/shell/game_ui_panel.h"
#include "game/vehicle/player_upgrade.h"
#include "tests/support/level/level_fixture.h"

namespace {

using engine::Vector3;

class AutopilotLevelPartsTest : public testkit::SaveFileTest {
 protected:
  AutopilotLevelPartsTest() { view.Refresh(); }

  testkit::Level level;
  autopilot::SceneView view{level.world};
  autopilot::ScreenTaps taps{level.world, *level.input};
  autopilot::Driver driver{level.world, *level.input, view, [this] { return taps.DragOrigin(); }};
};

TEST_F(AutopilotLevelPartsTest, TheSceneViewLearnsKindsFromTheComponents) {
  ASSERT_TRUE(level.loaded);
  EXPECT_EQ(view.CashKind(), "cash");  // the order places' payment template
  EXPECT_TRUE(view.Harvested("log"));
  EXPECT_TRUE(view.Harvested("stone"));
  EXPECT_TRUE(view.Harvested("brick"));       // the ruined walls
  EXPECT_FALSE(view.Harvested("woodPlank"));  // only a factory makes it
  EXPECT_EQ(view.Sites().size(), 5u);
  EXPECT_FALSE(view.AllSitesComplete());
  // Every shown factory is read from its own templates and ports.
  const auto factories = view.Factories();
  ASSERT_FALSE(factories.empty());
  for (const autopilot::SceneView::Factory& f : factories) {
    EXPECT_FALSE(f.input.empty());
    EXPECT_FALSE(f.output.empty());
    EXPECT_NE(f.input, f.output);
    EXPECT_GT(autopilot::FlatDistance(f.intake, f.outlet), 1.0f);
  }
  // Each harvestable names the kind it releases; a rock's solid holds what falls under it.
  const auto harvestables = view.Harvestables();
  ASSERT_FALSE(harvestables.empty());
  bool rockSeen = false;
  for (const auto& h : harvestables) {
    EXPECT_FALSE(h.kind->empty());
    if (*h.kind != "stone") continue;
    rockSeen = true;
    const Vector3 under = h.damageable->transform().position() + Vector3{0, 0.2f, 0};
    EXPECT_TRUE(view.InsideSolid(under)) << h.damageable->gameObject().Name();
  }
  EXPECT_TRUE(rockSeen);
  EXPECT_FALSE(view.InsideSolid({0, 0.2f, -8}));  // the start, on the open meadow
}

TEST_F(AutopilotLevelPartsTest, ButtonsAreFoundByTheOperationTheyCall) {
  ASSERT_TRUE(level.loaded);
  PlayerUpgrade* upgrade = view.Upgrade();
  UpgradePanel* panel = view.UpgradeScreen();
  ASSERT_TRUE(upgrade && panel && panel->content);
  engine::GameObject* press =
      autopilot::ScreenTaps::FindButton(*panel->content, *upgrade, "CapacityButton");
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->Name(), "Upgrade");
  engine::GameObject* close = autopilot::ScreenTaps::FindButton(*panel->content, *panel, "Hide");
  ASSERT_NE(close, nullptr);
  EXPECT_NE(close, press);
  EXPECT_EQ(autopilot::ScreenTaps::FindButton(*panel->content, *upgrade, "Hide"), nullptr);
}

TEST_F(AutopilotLevelPartsTest, TheStartScreenIsTappedWhereItsButtonIs) {
  ASSERT_TRUE(level.loaded);
  level.Run(0.5);
  ASSERT_TRUE(taps.PlanStart(view, driver));
  ASSERT_EQ(driver.goal().action, autopilot::Action::Tap);
  EXPECT_EQ(driver.goal().label, "start");
  // The pixel lies on the start screen's own button.
  engine::UISystem* ui = engine::UISystem::Find(level.world);
  ASSERT_NE(ui, nullptr);
  const Vector3 pixel = driver.goal().tapPixel;
  const int hit = ui->tree().ButtonNodeOf(ui->tree().Raycast({pixel.x, pixel.y}));
  ASSERT_GE(hit, 0);
  const engine::GameObject* hitObject = ui->tree().nodes()[static_cast<size_t>(hit)].object;
  ASSERT_NE(hitObject, nullptr);
  EXPECT_NE(hitObject->GetComponentInParent<StartPanel>(), nullptr);
  // Tapped, the screen goes and nothing is left to tap there.
  driver.Act(0.15f);
  level.world.Step(testkit::kLevelDt);
  driver.Act(0.15f);
  level.Run(1);
  EXPECT_FALSE(taps.PlanStart(view, driver));
}

TEST_F(AutopilotLevelPartsTest, OnAFreshSaveThePlannerGoesForWhatTheFirstOrderTakes) {
  ASSERT_TRUE(level.loaded);
  autopilot::Planner planner(level.world, view, driver, taps);
  // The first site takes logs: after the start screen it harvests something that releases
  // them, or picks them up.
  std::string seen;
  for (int frame = 0; frame < 10 * testkit::kLevelFramesPerSecond; ++frame) {
    if (frame % 12 == 0) planner.Plan();
    driver.Act(0.15f);
    level.world.Step(testkit::kLevelDt);
    const autopilot::Goal& goal = driver.goal();
    if (goal.action == autopilot::Action::Harvest) {
      ASSERT_TRUE(goal.target);
      EXPECT_EQ(autopilot::DropKind(*goal.target), "log") << goal.label;
      return;
    }
    if (goal.label == "pick up log") return;
    if (!goal.label.empty()) seen += goal.label + "; ";
  }
  FAIL() << "no harvest for logs; goals: " << seen;
}

}  // namespace
