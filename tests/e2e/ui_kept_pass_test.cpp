// The playable scene's UI, played: on every frame of a drive (counters, cash, the level circle,
// the joystick, order panels above the sites, the settings panel opened and closed) the pass the
// UI system keeps equals a pass from scratch, and frames where nothing on screen changes build
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/shell/setting.h"
#include "tests/engine/ui/ui_describe.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class UiKeptPassTest : public testkit::WorldTest {
 protected:
  UiKeptPassTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    EXPECT_TRUE(GameLayers::Load(world()));
    ui = &engine::UISystem::Install(world());
  }
  ~UiKeptPassTest() override {
    world_.reset();
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }

  engine::Matrix4 View() const {
    const engine::Camera* camera = engine::Camera::main();
    return camera ? camera->viewMatrix() : engine::Matrix4(1.0f);
  }

  // Plays `script` frame by frame; after each frame the kept pass must equal a fresh one.
  void PlayChecked(const char* script, int width, int height) {
    engine::InputScript s;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(script, s, error)) << error;
    const int frames = s.frameCount();
    input.PlayScript(std::move(s));
    for (int frame = 0; frame < frames; ++frame) {
      Step(kDt);
      const engine::Matrix4 view = View();
      const std::string kept = uitest::Describe(ui->tree(), ui->BuildDrawList(width, height, view));
      ASSERT_EQ(kept, uitest::DescribeFreshPass(*ui, width, height, input.screenDpi(), view))
          << "frame " << frame;
    }
  }

  engine::InputSystem& input = engine::InputSystem::Install(world());
  engine::UISystem* ui = nullptr;
};

TEST_F(UiKeptPassTest, EveryFrameOfADriveShowsWhatAFreshPassShows) {
  input.SetScreenSize(720, 1280);
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
  // Tap the start screen away, drive a loop round the yard, then turn the phone.
  PlayChecked(
      "frames 2\ndown 360 640\nup\nframes 5\n"
      "down 360 640\nglide 360 760 20\nframes 120\nglide 480 640 30\nframes 120\n"
      "glide 360 520 30\nframes 120\nup\nframes 30\n",
      720, 1280);
  input.SetScreenSize(1280, 720);
  PlayChecked("down 640 360\nglide 760 360 20\nframes 90\nup\nframes 30\n", 1280, 720);

  // The settings panel opened and closed by its own clip.
  auto* setting = world().FindObjectOfType<Setting>();
  ASSERT_NE(setting, nullptr);
  setting->OnGearClick();
  PlayChecked("frames 60\n", 1280, 720);
  setting->OnGearClick();
  PlayChecked("frames 60\n", 1280, 720);

  // Standing still with every clip played out: nothing is laid out or built again.
  const uint64_t layouts = ui->layoutPasses(), builds = ui->drawListBuilds();
  PlayChecked("frames 30\n", 1280, 720);
  EXPECT_EQ(ui->layoutPasses(), layouts);
  EXPECT_EQ(ui->drawListBuilds(), builds);
}

}  // namespace
