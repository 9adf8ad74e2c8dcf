// Frame cost of the render system on an offscreen 1280×720 target, for a scene made of
// components: ~300 mesh renderers (ground tiles, trees, rocks, the vehicle and loose items, as
// models and primitives), a particle effect and a guidance line, seen from the game's camera.
// BM_SceneSubmit times RenderSystem::SubmitFrame alone (collecting the registered components
// and queuing them in the renderer); BM_SceneFrame is the whole frame as llvmpipe renders it
// (submission, EndFrame and glFinish); BM_ClearAndPresentFloor is a bare clear and present on the
// same context, the floor under both. Set BH_BENCH_SHOT=<file.png> to save the measured view,
// BH_BENCH_SIZE=720x1280 for a portrait target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_context.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace {

using namespace engine;

// The target: 1280 × 720 unless BH_BENCH_SIZE gives another WxH.
std::pair<int, int> TargetSize() {
  int width = 1280, height = 720;
  if (const char* size = std::getenv("BH_BENCH_SIZE")) {
    int w = 0, h = 0;
    if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) width = w, height = h;
  }
  return {width, height};
}

struct Scene {
  // Declared first so it is destroyed last.
  std::unique_ptr<GraphicsContext> context;
  std::unique_ptr<World> world;
  RenderSystem* render = nullptr;
  int meshRenderers = 0;
};

MeshRenderer* Place(Scene& s, const char* mesh, const Vector3& position, float yaw = 0,
                    const char* material = nullptr, const Vector3& scale = {1, 1, 1}) {
  GameObject* go = s.world->CreateGameObject(mesh);
  go->transform().SetPositionAndRotation(position, math::Euler(0, yaw, 0));
  go->transform().SetLocalScale(scale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  if (material) r->sharedMaterial = Materials::Shared(material);
  ++s.meshRenderers;
  return r;
}

void BuildContent(Scene& s) {
  Rng random(11);
  // The meadow around the vehicle: 5 × 5 ground tiles and a sand path.
  for (int x = -2; x <= 2; ++x)
    for (int z = -2; z <= 2; ++z)
      Place(s, "models/groundTile", {x * 10.0f, 0, z * 10.0f});
  for (int i = 0; i < 8; ++i)
    Place(s, "plane", {0, 0.01f, -8.0f + i * 4.0f}, 0, "sand", {3, 1, 4});
  // Forest and quarry.
  for (int i = 0; i < 40; ++i)
    Place(s, "models/tree", {random.Range(-24.0f, -6.0f), 0, random.Range(-4.0f, 24.0f)},
          random.Range(0.0f, 360.0f));
  for (int i = 0; i < 20; ++i)
    Place(s, "models/rock", {random.Range(6.0f, 24.0f), 0, random.Range(0.0f, 24.0f)},
          random.Range(0.0f, 360.0f));
  // The vehicle with its driver.
  Place(s, "models/vehicle", {0, 1, 0});
  Place(s, "models/driver", {0, 1.42f, 0.4f});
  // Loose items and building blocks, half models, half primitives.
  const char* items[] = {"models/brick", "models/log", "models/woodPlank", "models/stone",
                         "models/cash"};
  const char* blocks[] = {"box", "roundedBox", "cylinder", "cone", "sphere"};
  const char* materials[] = {"brick", "log", "plank", "stone", "cash"};
  for (int i = 0; s.meshRenderers < 300; ++i) {
    const Vector3 p{random.Range(-12.0f, 12.0f), 0, random.Range(-6.0f, 16.0f)};
    if (i % 2 == 0) {
      Place(s, items[i % 5], p, random.Range(0.0f, 360.0f));
    } else {
      Place(s, blocks[i % 5], p + Vector3{0, 0.25f, 0}, random.Range(0.0f, 360.0f),
            materials[i % 5], Vector3(0.5f));
    }
  }

  GameObject* fx = s.world->CreateGameObject("Dust");
  fx->SetActive(false);
  auto* dust = fx->AddComponent<ParticleSystem>();
  dust->emissionRate = 60;
  dust->startLifetime = 1.5f;
  dust->startSpeed = 1.5f;
  dust->spreadAngle = 60;
  dust->startColor = {0.9f, 0.85f, 0.7f, 0.8f};
  dust->endColor = {0.9f, 0.85f, 0.7f, 0};
  dust->endSize = 0.6f;
  fx->transform().SetPosition({0, 0.2f, -1.6f});
  fx->SetActive(true);

  auto* line = s.world->CreateGameObject("Arrow")->AddComponent<LineRenderer>();
  line->positions = {{0, 0.1f, 2}, {-6, 0.1f, 8}, {-10, 0.1f, 14}};
  line->width = 0.6f;
  line->textureMode = LineRenderer::TextureMode::Tile;
  line->sharedMaterial = Materials::Shared("arrow");
}

Scene* Build() {
  auto s = std::make_unique<Scene>();
  ContextOptions options;
  options.mode = ContextMode::Offscreen;
  std::tie(options.width, options.height) = TargetSize();
  s->context = GraphicsContext::Create(options);
  if (!s->context) return nullptr;
  s->world = std::make_unique<World>();
  InputSystem::Install(*s->world).SetScreenSize(options.width, options.height);
  s->render = RenderSystem::Install(*s->world, *s->context);
  if (!s->render) return nullptr;

  GameObject* camera = s->world->CreateGameObject("Camera");
  camera->transform().SetPositionAndRotation({0, 12, -9}, math::Euler(55, 0, 0));
  camera->AddComponent<Camera>();
  GameObject* sun = s->world->CreateGameObject("Sun");
  sun->transform().SetRotation(math::Euler(50, 30, 0));
  sun->AddComponent<Light>();
  BuildContent(*s);

  // Warm up: a second of particles, and every mesh, model and texture uploaded once.
  s->world->Run(60, 1.0f / 60.0f);
  if (const char* shot = std::getenv("BH_BENCH_SHOT")) s->render->Screenshot(shot);
  return s.release();
}

Scene* Get() {
  static std::unique_ptr<Scene> scene(Build());
  return scene.get();
}

void BM_SceneSubmit(benchmark::State& state) {
  Scene* s = Get();
  if (s == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s->render->SubmitFrame();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // Untimed: the GPU work, finished so it does not compete with the next submission.
    s->render->renderer().EndFrame();
    glFinish();
  }
  const FrameStats& stats = s->render->stats();
  state.counters["renderers"] = static_cast<double>(s->render->meshRendererCount());
  state.counters["meshes"] = stats.meshes;
  state.counters["culled"] = stats.culled;
  state.counters["triangles"] = stats.triangles;
}
// The untimed EndFrame costs far more than the timed part; a fixed count keeps the run short.
BENCHMARK(BM_SceneSubmit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SceneFrame(benchmark::State& state) {
  Scene* s = Get();
  if (s == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    s->render->DrawFrame();
    glFinish();
  }
  state.counters["drawCalls"] = s->render->stats().drawCalls;
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under any frame on this context: clear the target, present, wait for the GPU.
void BM_ClearAndPresentFloor(benchmark::State& state) {
  Scene* s = Get();
  if (s == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    s->context->BindTarget();
    glClearColor(0.5f, 0.7f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s->context->Present();
    glFinish();
  }
}
BENCHMARK(BM_ClearAndPresentFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
