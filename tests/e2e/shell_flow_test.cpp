// The game's way in, played headless with the real content: the start-up scene opens the
// loading screen, whose bar fills until the stored level opens; the start screen waits for a
// tap, which opens the gameplay screen; the settings and the capacity level persist across a
// restart.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/hud/level_progress_circle.h"
#include "game/items/game_layers.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/loading_scene.h"
#include "game/shell/setting.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/player_upgrade.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class ShellFlowTest : public ::testing::Test {
 protected:
  ShellFlowTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    GameUIPanelsManager::Reset();
  }
  ~ShellFlowTest() override {
    world_.reset();
    GameUIPanelsManager::Reset();
    Setting::isSoundOn = Setting::isVibrationOn = true;
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }

  /// A new start of the process at the start-up scene (the save stays); runs until the level
  /// is open. False when it never opened.
  bool StartGame() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    if (!GameLayers::Load(*world_)) return false;
    input_ = &engine::InputSystem::Install(*world_);
    input_->SetScreenSize(720, 1280);
    engine::UISystem::Install(*world_);
    if (!engine::SceneManager::Of(*world_).LoadNow("startup").ok) return false;
    for (frames_ = 0; frames_ < 600 && Active() != "playable"; ++frames_) {
      world_->Step(kDt);
      if (auto* loader = world_->FindObjectOfType<LoadingScene>()) {
        sawLoading_ = true;
        if (loader->fillBar) barFill_ = loader->fillBar->fillAmount;
      }
    }
    world_->Run(2, kDt);
    return Active() == "playable";
  }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
  void Tap(float x, float y) {
    input_->FeedPointer(true, x, y);
    world_->Step(kDt);
    input_->FeedPointer(false);
    world_->Step(kDt);
  }

  engine::LogCapture log_;
  std::unique_ptr<engine::World> world_;
  engine::InputSystem* input_ = nullptr;
  int frames_ = 0;
  bool sawLoading_ = false;
  float barFill_ = 0;
};

TEST_F(ShellFlowTest, StartUpLoadsTheLevelBehindTheBarAndATapStartsPlay) {
  engine::Store::SetInt("LN", 2);  // wraps around a one-level list
  ASSERT_TRUE(StartGame());
  EXPECT_TRUE(sawLoading_);
  EXPECT_GT(barFill_, 0.9f);  // the switch waits for a nearly full bar
  EXPECT_GT(frames_ * kDt, 2.0f);

  auto* start = world_->FindObjectOfType<StartPanel>();
  auto* play = world_->FindObjectOfType<GamePlayPanel>();
  ASSERT_NE(start, nullptr);
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(start->IsActive());
  EXPECT_FALSE(play->IsActive());
  Tap(360, 640);
  EXPECT_FALSE(start->IsActive());
  EXPECT_TRUE(play->IsActive());
}

TEST_F(ShellFlowTest, SettingsAndCapacityPersistAcrossARestart) {
  ASSERT_TRUE(StartGame());
  Tap(360, 640);
  world_->FindObjectOfType<Setting>()->OnSoundClick();
  world_->FindObjectOfType<PlayerUpgrade>()->CapacityButton();
  EXPECT_EQ(PlayerManager::instance->stackPlace->MaxCapacity(), 15);

  ASSERT_TRUE(StartGame());
  EXPECT_FALSE(Setting::isSoundOn);
  EXPECT_TRUE(Setting::isVibrationOn);
  EXPECT_EQ(PlayerManager::instance->stackPlace->MaxCapacity(), 15);
}

TEST_F(ShellFlowTest, TheLevelCircleFillsWithTheSitesProgress) {
  // Half of the workshop's 8 logs delivered in an earlier run, the kiln site marked complete,
  // three more sites untouched.
  engine::Store::SetInt("kiln_isCompleted", 1);
  engine::Store::SetString(
      "workshop_orderString",
      R"({"parts":[{"resourceType":2,"resourceCount_default":8,"currentResourceCount":4}],)"
      R"("isLevelUp":false})");
  ASSERT_TRUE(StartGame());
  world_->Run(5, kDt);
  LevelProgress_Circle* circle = LevelProgress_Circle::instance.Get();
  ASSERT_NE(circle, nullptr);
  EXPECT_NEAR(circle->TargetFill(), (0.5f + 1) / 5, 1e-4);
  EXPECT_EQ(circle->num1_text->text, "1");
}

}  // namespace
