// Frame cost of the first playable scene (assets/scenes/playable.json) at 1280×720 offscreen on
// Mesa's llvmpipe: BM_PlayableSubmit times the render system's submission alone (collecting
// the scene's components and queuing them), BM_PlayableFrame the whole drawn frame (submission,
// EndFrame and glFinish), BM_PlayableSimulation one headless World step of the scene, and
// BM_PlayableLoad opening the level scene into a fresh headless World (the first load of the
// process, which also reads every template and asset, is reported as `first_ms`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/graphics_context.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/items/game_layers.h"

namespace {

using namespace engine;

struct Scene {
  std::unique_ptr<GraphicsContext> context;  // destroyed after the world
  std::unique_ptr<World> world;
  RenderSystem* render = nullptr;
};

std::unique_ptr<Scene> Build(bool withGraphics) {
  log::SetConsoleEnabled(false);
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  auto s = std::make_unique<Scene>();
  if (withGraphics) {
    ContextOptions options;
    options.mode = ContextMode::Offscreen;
    s->context = GraphicsContext::Create(options);
    if (!s->context) return nullptr;
  }
  s->world = std::make_unique<World>();
  if (!GameLayers::Load(*s->world)) return nullptr;
  InputSystem::Install(*s->world).SetScreenSize(1280, 720);
  if (s->context) {
    s->render = RenderSystem::Install(*s->world, *s->context);
    if (!s->render) return nullptr;
  }
  if (!SceneManager::Of(*s->world).LoadNow("playable").ok) return nullptr;
  s->world->Run(30, 1.0f / 60.0f);  // warm up: every mesh and texture uploaded once
  return s;
}

Scene* Graphics() {
  static std::unique_ptr<Scene> scene = Build(true);
  return scene.get();
}

void BM_PlayableSubmit(benchmark::State& state) {
  Scene* s = Graphics();
  if (!s) return state.SkipWithError("no OpenGL context or the scene did not load");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s->render->SubmitFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    s->render->renderer().EndFrame();
    glFinish();
  }
  state.counters["meshes"] = s->render->stats().meshes;
}
BENCHMARK(BM_PlayableSubmit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_PlayableFrame(benchmark::State& state) {
  Scene* s = Graphics();
  if (!s) return state.SkipWithError("no OpenGL context or the scene did not load");
  for (auto _ : state) {
    s->render->DrawFrame();
    glFinish();
  }
}
BENCHMARK(BM_PlayableFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayableSimulation(benchmark::State& state) {
  static std::unique_ptr<Scene> scene = Build(false);
  if (!scene) return state.SkipWithError("the scene did not load");
  for (auto _ : state)
    scene->world->Step(1.0f / 60.0f);
}
BENCHMARK(BM_PlayableSimulation)->Unit(benchmark::kMicrosecond);

void BM_PlayableLoad(benchmark::State& state) {
  log::SetConsoleEnabled(false);
  static double firstMs = -1;
  for (auto _ : state) {
    Store::SetCurrent(KeyValueStore::OpenInMemory());
    auto world = std::make_unique<World>();
    if (!GameLayers::Load(*world)) return state.SkipWithError("no physics layers");
    InputSystem::Install(*world).SetScreenSize(720, 1280);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = SceneManager::Of(*world).LoadNow("playable").ok;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return state.SkipWithError("the scene did not load");
    if (firstMs < 0) firstMs = seconds * 1000;
    state.SetIterationTime(seconds);
    state.PauseTiming();
    world.reset();  // unloading is not part of the load
    state.ResumeTiming();
  }
  state.counters["first_ms"] = firstMs;
}
BENCHMARK(BM_PlayableLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
