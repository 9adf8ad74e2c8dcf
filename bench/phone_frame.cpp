// Frame cost of the level at a phone's own resolution on Mesa's llvmpipe, as the game draws it:
// the playable scene after the start screen, with the gameplay UI (counters, level circle,
// buttons, the tutorial line), on an offscreen target of BH_BENCH_SIZE (default 1080x1920) at
// BH_BENCH_DPI pixels per inch (default 420). The frame is the same every iteration, so these
// figures move far less than a played run's.
//   BM_PhoneFrame            the whole drawn frame: submission, EndFrame and glFinish
//   BM_PhoneFrameWithoutUi   the same without the UI overlay; the difference is the UI's cost
//   BM_ClearAndPresentFloor  a bare clear and present of the same target, the floor under both
// Each also reports `best_ms`, its quickest frame: the one least disturbed by the machine's
// other work.
// The 3D view is capped at 1280x720 pixels, so at 720x1280 and 1080x1920 it has the same pixels:
// BM_PhoneFrameWithoutUi at the two sizes differs by the scale-up to the full resolution.
// Set BH_BENCH_SHOT=<file.png> to save the measured frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>

#include "app/ui_overlay.h"
#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/graphics_context.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/items/game_layers.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/resource_inventory.h"
#include "game/vehicle/player_manager.h"

namespace {

using namespace engine;

struct Target {
  int width = 1080, height = 1920;
  float dpi = 420;
};

Target TargetFromEnvironment() {
  Target t;
  if (const char* size = std::getenv("BH_BENCH_SIZE")) {
    int w = 0, h = 0;
    if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) t.width = w, t.height = h;
  }
  if (const char* dpi = std::getenv("BH_BENCH_DPI")) {
    const float d = std::strtof(dpi, nullptr);
    if (d > 0) t.dpi = d;
  }
  return t;
}

struct Scene {
  std::unique_ptr<GraphicsContext> context;  // destroyed after the world
  std::unique_ptr<World> world;
  RenderSystem* render = nullptr;
  UiOverlay overlay;
  ~Scene() {
    if (world) ReleaseUiGraphics(*world);
  }
};

std::unique_ptr<Scene> Build() {
  log::SetConsoleEnabled(false);
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  const Target target = TargetFromEnvironment();
  auto s = std::make_unique<Scene>();
  ContextOptions options;
  options.mode = ContextMode::Offscreen;
  options.width = target.width;
  options.height = target.height;
  s->context = GraphicsContext::Create(options);
  if (!s->context) return nullptr;
  s->world = std::make_unique<World>();
  if (!GameLayers::Load(*s->world)) return nullptr;
  InputSystem& input = InputSystem::Install(*s->world);
  input.SetScreenSize(target.width, target.height);
  input.SetScreenDpi(target.dpi);
  InstallUi(*s->world);
  s->render = RenderSystem::Install(*s->world, *s->context);
  if (!s->render) return nullptr;
  s->overlay = MakeUiOverlay(*s->world, AssetStore::Of(*s->world).root().string());
  s->render->SetOverlayPass(s->overlay);
  if (!SceneManager::Of(*s->world).LoadNow("playable").ok) return nullptr;
  s->world->Run(2, 1.0f / 60.0f);
  for (StartPanel* start : s->world->FindObjectsOfType<StartPanel>())
    start->TapToStart();
  if (PlayerManager* player = PlayerManager::instance.Get())
    for (const char* kind : {"log", "cash"})
      player->resourceInventory->Add(kind, 7);
  s->world->Run(60, 1.0f / 60.0f);  // warm up: every mesh, texture and program used once
  if (const char* shot = std::getenv("BH_BENCH_SHOT")) s->render->Screenshot(shot);
  return s;
}

Scene* Shared() {
  static std::unique_ptr<Scene> scene = Build();
  return scene.get();
}

// Times `frame` once per iteration up to the finished picture; `best_ms` is the quickest one,
// the least disturbed by other work on the machine.
template <typename Frame>
void TimeFrames(benchmark::State& state, Frame frame) {
  double best = 1e9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    glFinish();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  state.counters["best_ms"] = best;
}

void DrawFrames(benchmark::State& state, bool withUi) {
  Scene* s = Shared();
  if (!s) return state.SkipWithError("no OpenGL context or the scene did not load");
  s->render->SetOverlayPass(withUi ? s->overlay : UiOverlay{});
  TimeFrames(state, [s] {
    s->render->DrawFrame();
    s->context->Present();
  });
  state.counters["drawCalls"] = s->render->stats().drawCalls;
  state.counters["spriteQuads"] = s->render->stats().spriteQuads;
  s->render->SetOverlayPass(s->overlay);
}

void BM_PhoneFrame(benchmark::State& state) {
  DrawFrames(state, true);
}
BENCHMARK(BM_PhoneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PhoneFrameWithoutUi(benchmark::State& state) {
  DrawFrames(state, false);
}
BENCHMARK(BM_PhoneFrameWithoutUi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearAndPresentFloor(benchmark::State& state) {
  Scene* s = Shared();
  if (!s) return state.SkipWithError("no OpenGL context or the scene did not load");
  TimeFrames(state, [s] {
    s->context->BindTarget();
    glClearColor(0.5f, 0.7f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s->context->Present();
  });
}
BENCHMARK(BM_ClearAndPresentFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
