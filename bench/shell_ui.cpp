// CPU cost of the game's UI pass in the playable scene at 1080×1920 (a tall phone), with every
// panel open: the start screen, the gameplay screen with its counters, cash text and settings
// (opened), the upgrade panel, the level circle and the sites' world-space order panels. No GL
// is needed.
//   BM_UiPass/unchanged    the renderer's overlay pass (layout, then draw list) on a frame where
//                          nothing changed, the camera following the vehicle
//   BM_UiPass/text         a counter's text changes every frame: the draw list is built again
//   BM_UiPass/layout       a widget moves every frame: layout and draw list are built again
//   BM_UiFrame/...         the same, plus the input pass (layout and hit test) of a World step
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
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
  Text* counter = nullptr;         // a drawn text, rewritten by the "text" case
  RectTransform* moved = nullptr;  // a laid-out widget, moved by the "layout" case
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
  const Matrix4 view(1.0f);
  const UIDrawList& list = s->ui->BuildDrawList(kWidth, kHeight, view);
  for (const UIDrawItem& item : list.items()) {
    const UINode& node = s->ui->tree().nodes()[item.node];
    if (!s->counter && item.kind == UIDrawItem::Kind::Text)
      s->counter = static_cast<Text*>(node.graphic);
    if (!s->moved && node.parent >= 0) s->moved = node.rectTransform;
  }
  if (!s->counter || !s->moved) return nullptr;
  return s;
}

enum Change { kUnchanged, kText, kLayout };

// The frame's change, and a camera that follows the vehicle a little further each frame.
Matrix4 Prepare(Scene& s, Change change, int frame) {
  if (change == kText) s.counter->text = std::to_string(100 + (frame & 1));
  if (change == kLayout) s.moved->anchoredPosition.x += (frame & 1) ? 1.0f : -1.0f;
  return glm::translate(Matrix4(1.0f), Vector3(0, 0, 0.001f * static_cast<float>(frame & 255)));
}

void Report(benchmark::State& state, const Scene& s, uint64_t layouts, uint64_t builds,
            size_t drawn) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["elements"] = static_cast<double>(drawn);
  state.counters["nodes"] = static_cast<double>(s.ui->tree().nodes().size());
  int worldCanvases = 0;
  for (const UICanvasInfo& canvas : s.ui->tree().canvases())
    worldCanvases += canvas.worldSpace ? 1 : 0;
  state.counters["world_canvases"] = worldCanvases;
  state.counters["layouts_per_frame"] =
      static_cast<double>(s.ui->layoutPasses() - layouts) / frames;
  state.counters["builds_per_frame"] =
      static_cast<double>(s.ui->drawListBuilds() - builds) / frames;
}

Scene* Shared() {
  static std::unique_ptr<Scene> scene = Build();
  return scene.get();
}

// One UI pass a frame: the draw list alone (`withInput` false) or, as in the game, the input
// phase's layout and hit test first.
void RunUi(benchmark::State& state, Change change, bool withInput) {
  Scene* s = Shared();
  if (!s) return state.SkipWithError("the playable scene did not load");
  const uint64_t layouts = s->ui->layoutPasses(), builds = s->ui->drawListBuilds();
  size_t drawn = 0;
  int frame = 0;
  for (auto _ : state) {
    const Matrix4 view = Prepare(*s, change, ++frame);
    if (withInput) s->ui->BeginFrame();
    drawn = s->ui->BuildDrawList(kWidth, kHeight, view).items().size();
    benchmark::DoNotOptimize(drawn);
  }
  Report(state, *s, layouts, builds, drawn);
}

void BM_UiPass(benchmark::State& state, Change change) {
  RunUi(state, change, false);
}
BENCHMARK_CAPTURE(BM_UiPass, unchanged, kUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiPass, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiPass, layout, kLayout)->Unit(benchmark::kMicrosecond);

void BM_UiFrame(benchmark::State& state, Change change) {
  RunUi(state, change, true);
}
BENCHMARK_CAPTURE(BM_UiFrame, unchanged, kUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiFrame, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiFrame, layout, kLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
