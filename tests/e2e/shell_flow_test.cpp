// The game's way in, played headless with the real content: the start-up scene opens the
// loading screen, whose bar fills until the stored level opens; the start screen waits for a
// tap, which opens the gameplay screen; the settings and the capacity level persist across a
// restart; the back key closes what is on top and asks before quitting.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tree.h"
#include "game/hud/level_progress_circle.h"
#include "game/items/game_layers.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/loading_scene.h"
#include "game/shell/quit_prompt.h"
#include "game/shell/setting.h"
#include "game/stacking/resource_inventory.h"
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
  void Back(engine::Key key = engine::Key::Back) {
    input_->FeedKey(key);
    world_->Step(kDt);
  }
  /// Taps the centre of the pressable button `name` under `parent` as laid out in the last
  /// frame; false when no such button is on screen.
  bool TapButton(const std::string& parent, const std::string& name) {
    const engine::UISystem* ui = engine::UISystem::Find(*world_);
    if (!ui) return false;
    const engine::UITree& tree = ui->tree();
    for (const engine::UICanvasInfo& canvas : tree.canvases()) {
      for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
        const engine::UINode& node = tree.nodes()[i];
        if (!node.button || node.object->Name() != name || node.parent < 0 ||
            tree.nodes()[node.parent].object->Name() != parent || node.rect.width <= 0 ||
            node.rect.height <= 0)
          continue;
        const float k = canvas.pixelsPerUnit;
        Tap((node.rect.x + node.rect.width / 2) * k, (node.rect.y + node.rect.height / 2) * k);
        return true;
      }
    }
    return false;
  }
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
  engine::Store::SetInt("LN", 4);  // wraps around the three levels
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
  PlayerManager::instance->resourceInventory->Add("cash", 10);  // the first step's price
  world_->FindObjectOfType<PlayerUpgrade>()->CapacityButton();
  EXPECT_EQ(PlayerManager::instance->stackPlace->MaxCapacity(), 15);
  EXPECT_EQ(PlayerManager::instance->resourceInventory->GetItemAmount("cash"), 0);

  ASSERT_TRUE(StartGame());
  EXPECT_FALSE(Setting::isSoundOn);
  EXPECT_TRUE(Setting::isVibrationOn);
  EXPECT_EQ(PlayerManager::instance->stackPlace->MaxCapacity(), 15);
}

TEST_F(ShellFlowTest, TheBackKeyClosesWhatIsOnTopAndAsksBeforeQuitting) {
  ASSERT_TRUE(StartGame());
  const Setting* settings = world_->FindObjectOfType<Setting>(true);
  const QuitPrompt* prompt = world_->FindObjectOfType<QuitPrompt>(true);
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(prompt, nullptr);

  // The start screen shows no settings panel: the key asks before quitting.
  Back();
  EXPECT_TRUE(prompt->IsOpen());
  Back(engine::Key::Escape);  // the desktop's back key
  EXPECT_FALSE(prompt->IsOpen());
  world_->Run(30, kDt);
  EXPECT_FALSE(prompt->content->activeSelf()) << "hidden once the close clip has played";
  EXPECT_FALSE(settings->IsOpen()) << "the hidden settings panel was left alone";

  Tap(360, 640);
  Back();
  EXPECT_TRUE(settings->IsOpen());
  EXPECT_FALSE(prompt->IsOpen());
  Back();
  EXPECT_FALSE(settings->IsOpen());
  Back();
  world_->Run(30, kDt);
  ASSERT_TRUE(TapButton("Body", "Quit"));
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_TRUE(settings->IsOpen()) << "the prompt opens over the settings";
  Back();
  EXPECT_FALSE(prompt->IsOpen()) << "back = stay";
  EXPECT_TRUE(settings->IsOpen()) << "one layer per press";
  Back();
  EXPECT_FALSE(settings->IsOpen());
  EXPECT_FALSE(world_->quitRequested());
}

TEST_F(ShellFlowTest, StayKeepsPlayingAndLeaveAsksTheAppToQuit) {
  ASSERT_TRUE(StartGame());
  Tap(360, 640);
  const QuitPrompt* prompt = world_->FindObjectOfType<QuitPrompt>(true);
  ASSERT_NE(prompt, nullptr);
  Back();
  world_->Run(30, kDt);
  ASSERT_TRUE(TapButton("Body", "Quit"));
  world_->Run(30, kDt);
  ASSERT_TRUE(TapButton("Card", "Stay"));
  EXPECT_FALSE(prompt->IsOpen());
  world_->Run(30, kDt);
  EXPECT_FALSE(prompt->content->activeSelf());
  Back();  // the settings away too

  // Play goes on: a drag steers the vehicle again.
  const engine::Vector3 before = PlayerManager::instance->transform().position();
  input_->FeedPointer(true, 360, 500);
  world_->Step(kDt);
  input_->FeedPointerMove(360, 640);
  world_->Run(90, kDt);
  input_->FeedPointer(false);
  const engine::Vector3 after = PlayerManager::instance->transform().position();
  EXPECT_GT(after.z - before.z, 1.0f) << "the vehicle drives north after Stay";

  // A tap beside the card stays as well.
  Back();
  world_->Run(30, kDt);
  ASSERT_TRUE(TapButton("Body", "Quit"));
  world_->Run(30, kDt);
  Tap(360, 60);
  EXPECT_FALSE(prompt->IsOpen());
  world_->Run(30, kDt);
  EXPECT_FALSE(world_->quitRequested());

  ASSERT_TRUE(TapButton("Body", "Quit"));
  world_->Run(30, kDt);
  ASSERT_TRUE(TapButton("Card", "Leave"));
  EXPECT_TRUE(world_->quitRequested());
  EXPECT_TRUE(log_.Contains(engine::LogLevel::Info, "shell: leaving the game"));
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
