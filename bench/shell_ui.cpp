// CPU cost of the game's UI pass in the playable scene at 1080×1920 (a tall phone), with every
// panel open: the start screen, the gameplay screen with its counters, cash text and settings
// (opened), the upgrade panel and the level circle. BM_UiPass lays the canvases out and builds
// the draw list, as the renderer's overlay pass does each frame; BM_UiFrame adds the input
// pass (layout and hit test) of one headless World step. No GL is needed.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/setting.h"
#include "game/stacking/resource_inventory.h"
#include "game/vehicle/player_manager.h"

namespace {

using namespace engine;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

struct Scene {
  std::unique_ptr<World> world;
  UISystem* ui = nullptr;
};

std::unique_ptr<Scene> Build() {
  log::SetConsoleEnabled(false);
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  auto s = std::make_unique<Scene>();
  s->world = std::make_unique<World>();
  if (!GameLayers::Load(*s->world)) return nullptr;
  InputSystem::Install(*s->world).SetScreenSize(kWidth, kHeight);
  s->ui = &UISystem::Install(*s->world);
  if (!SceneManager::Of(*s->world).LoadNow("playable").ok) return nullptr;
  s->world->Run(2, 1.0f / 60.0f);
  // Every panel open, every counter shown.
  for (GameUIPanel* panel : s->world->FindObjectsOfType<GameUIPanel>(true))
    panel->Show();
  if (auto* setting = s->world->FindObjectOfType<Setting>()) setting->OnGearClick();
  if (PlayerManager* player = PlayerManager::instance.Get())
    for (const char* kind : {"brick", "stone", "log", "woodPlank", "cash"})
      player->resourceInventory->Add(kind, 7);
  s->world->Run(30, 1.0f / 60.0f);
  return s;
}

Scene* Shared() {
  static std::unique_ptr<Scene> scene = Build();
  return scene.get();
}

void BM_UiPass(benchmark::State& state) {
  Scene* s = Shared();
  if (!s) return state.SkipWithError("the playable scene did not load");
  const Matrix4 view(1.0f);
  size_t drawn = 0;
  for (auto _ : state) {
    const UIDrawList& list = s->ui->BuildDrawList(kWidth, kHeight, view);
    drawn = list.items().size();
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["elements"] = static_cast<double>(drawn);
}
BENCHMARK(BM_UiPass)->Unit(benchmark::kMicrosecond);

void BM_UiFrame(benchmark::State& state) {
  Scene* s = Shared();
  if (!s) return state.SkipWithError("the playable scene did not load");
  const Matrix4 view(1.0f);
  for (auto _ : state) {
    s->ui->BeginFrame();
    benchmark::DoNotOptimize(&s->ui->BuildDrawList(kWidth, kHeight, view));
  }
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
