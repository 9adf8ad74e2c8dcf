// Quitting at the game's request: every app loop stops after the frame in which the game asked,
// and the run leaves the usual way (exit code 0, statistics printed, the save file holding the
// whole progress for the next start).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/graphics_loop.h"
#include "app/options.h"
#include "app/runner.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/graphics_context.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tree.h"
#include "game/items/game_layers.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/quit_prompt.h"
#include "game/shell/setting.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Asks the app to quit from its Update on a chosen frame.
class QuitOnFrame : public engine::Component {
  BH_OBJECT(QuitOnFrame, engine::Component)

 public:
  uint64_t frame = 0;
  void Update() override {
    if (engine::Time::frameCount() == frame) world().RequestQuit();
  }
};
BH_REFLECT(QuitOnFrame) {
  return engine::TypeBuilder<QuitOnFrame>("QuitTest_QuitOnFrame").Build();
}

struct Pixel {
  float x = -1, y = -1;
};

// The centre of the pressable button `name` under `parent`, in pixels, as last laid out.
Pixel ButtonCentre(const engine::World& world, const std::string& parent, const std::string& name) {
  const engine::UITree& tree = engine::UISystem::Find(world)->tree();
  for (const engine::UICanvasInfo& canvas : tree.canvases()) {
    for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
      const engine::UINode& node = tree.nodes()[i];
      if (node.button && node.object->Name() == name && node.parent >= 0 &&
          tree.nodes()[node.parent].object->Name() == parent && node.rect.width > 0) {
        const float k = canvas.pixelsPerUnit;
        return {(node.rect.x + node.rect.width / 2) * k, (node.rect.y + node.rect.height / 2) * k};
      }
    }
  }
  return {};
}

// Where the settings' sound switch, their Quit button and the prompt's Leave button lie on a
// 720x1280 screen, found by opening them in a scratch World (the run itself is out of reach).
struct PromptButtons {
  Pixel sound, quit, leave;
};
PromptButtons FindPromptButtons() {
  PromptButtons b;
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  GameUIPanelsManager::Reset();
  {
    engine::World world;
    EXPECT_TRUE(GameLayers::Load(world));
    engine::InputSystem& input = engine::InputSystem::Install(world);
    input.SetScreenSize(720, 1280);
    engine::UISystem::Install(world);
    EXPECT_TRUE(engine::SceneManager::Of(world).LoadNow("playable").ok);
    world.Step(kDt);
    world.FindObjectOfType<StartPanel>()->TapToStart();
    world.FindObjectOfType<Setting>()->OnGearClick();
    world.Run(30, kDt);
    b.sound = ButtonCentre(world, "Body", "Sound");
    b.quit = ButtonCentre(world, "Body", "Quit");
    world.FindObjectOfType<QuitPrompt>(true)->Show();
    world.Run(30, kDt);
    b.leave = ButtonCentre(world, "Card", "Leave");
  }
  GameUIPanelsManager::Reset();
  Setting::isSoundOn = Setting::isVibrationOn = true;
  engine::Store::SetCurrent(nullptr);
  return b;
}

std::string TapLine(Pixel p) {
  std::ostringstream line;
  line << "down " << p.x << ' ' << p.y << "\nup\n";
  return line.str();
}

TEST(Quit, LeaveEndsTheRunTheUsualWayAndTheNextStartKeepsTheProgress) {
  const PromptButtons at = FindPromptButtons();
  ASSERT_GE(at.sound.x, 0);
  ASSERT_GE(at.quit.x, 0);
  ASSERT_GE(at.leave.x, 0);

  engine::testing::TempDir dir;
  const std::string script = (dir / "leave.txt").string();
  // Start, open the settings with the back key, switch the sound off, Quit, Leave; then a
  // long idle tail that a run honouring the request never reaches.
  std::ofstream(script) << "screen 720 1280\nidle\ndown 360 640\nup\nframes 10\nkey Back\n"
                           "frames 30\n"
                        << TapLine(at.sound) << "frames 10\n"
                        << TapLine(at.quit) << "frames 30\n"
                        << TapLine(at.leave) << "frames 3000\n";
  AppOptions o;
  o.headless = true;
  o.scene = "playable";
  o.width = 720;
  o.height = 1280;
  o.frames = 3000;
  o.seed = 4;
  o.inputFile = script;
  o.savePath = (dir / "save.db").string();
  o.stats = true;
  o.statsJson = (dir / "stats.json").string();

  engine::LogCapture log;
  ::testing::internal::CaptureStdout();
  const int rc = RunGame(o);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  GameUIPanelsManager::Reset();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "shell: leaving the game"));
  // The frame in which Leave is released: the script's frames up to its last tap,
  // 2 + 2 (start) + 10 + 1 (back) + 30 + 2 (sound) + 10 + 2 (quit) + 30 + 2 (leave).
  constexpr int kLeaveFrame = 91;
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Info,
                   "brickhaul: the game asked to quit after frame " + std::to_string(kLeaveFrame)));
  EXPECT_NE(printed.find("stats: " + std::to_string(kLeaveFrame) + " frames, headless"),
            std::string::npos)
      << printed;
  EXPECT_TRUE(std::filesystem::exists(o.statsJson));

  // The save file alone (no journal beside it) holds the switch, as the next start reads it.
  const std::filesystem::path journal = o.savePath + "-wal";
  EXPECT_TRUE(!std::filesystem::exists(journal) || std::filesystem::file_size(journal) == 0);
  const std::filesystem::path copy = dir / "copy.db";
  std::filesystem::copy_file(o.savePath, copy);
  engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(copy));
  Setting::LoadStored();
  EXPECT_FALSE(Setting::isSoundOn);
  EXPECT_TRUE(Setting::isVibrationOn);
  Setting::isSoundOn = Setting::isVibrationOn = true;
  engine::Store::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
}

TEST(Quit, TheWindowLoopStopsAfterTheFrameThatAsked) {
  AppOptions o;
  o.width = 64;
  o.height = 64;
  o.frames = 100;
  std::unique_ptr<engine::GraphicsContext> context = OpenContext(o, true);
  ASSERT_NE(context, nullptr);
  {
    engine::World world;
    world.CreateGameObject("asker")->AddComponent<QuitOnFrame>()->frame = 3;
    RunWindowLoop(world, *context, o);
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(world.time().frameCount, 3u);
  }
}

}  // namespace
