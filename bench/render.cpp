// Frame cost of the renderer on an offscreen 1280×720 target: about 300 meshes, particles, a
// line and a HUD's worth of UI. BM_FrameBuild times only queuing the frame (BeginFrame and the
// draw calls); BM_FrameSubmit adds EndFrame's GL submission, the GPU wait excluded (llvmpipe
// shades vertices on the calling thread, so this includes that work); BM_FrameFull adds
// glFinish, so it is the whole frame as rendered by the driver.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/render/camera_math.h"
#include "engine/render/font.h"
#include "engine/render/gpu_mesh.h"
#include "engine/render/graphics_context.h"
#include "engine/render/renderer.h"
#include "game/items/resource_icons.h"

namespace {

using namespace engine;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kMeshes = 300;

struct Scene {
  // Declared first so it is destroyed last.
  std::unique_ptr<GraphicsContext> context;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Font> font;
  std::vector<GpuMesh> meshes;
  std::vector<Texture> icons;
  Texture tracks;
  std::vector<Matrix4> models;
  std::vector<MaterialParams> materials;
  std::vector<Billboard> particles;
  std::vector<Vector3> line;
  FrameSettings settings;
};

Scene* Build() {
  auto scene = std::make_unique<Scene>();
  ContextOptions options;
  options.mode = ContextMode::Offscreen;
  options.width = kWidth;
  options.height = kHeight;
  scene->context = GraphicsContext::Create(options);
  if (!scene->context) return nullptr;
  scene->renderer = Renderer::Create();
  scene->font = Font::Load(Font::kDefaultBoldPath);
  if (!scene->renderer || !scene->font) return nullptr;
  for (const MeshData& m :
       {MakeBox(), MakeCylinder(8), MakeCone(7), MakeSphere(1), MakeRoundedBox(0.12f, 2)}) {
    scene->meshes.push_back(GpuMesh::Upload(m));
  }
  for (std::string_view shape : ResourceIconShapes()) {
    const Color colour{0.6f, 0.5f, 0.4f};
    scene->icons.push_back(Texture::FromImage(MakeResourceIcon(shape, {&colour, 1}, 64)));
  }
  scene->tracks =
      Texture::FromImage(MakeStripeImage(8, 64, 8, {0.35f, 0.35f, 0.38f}, {0.12f, 0.12f, 0.14f}));
  Rng random(7);
  const Color palette[] = {{0.80f, 0.38f, 0.25f},
                           {0.62f, 0.64f, 0.66f},
                           {0.55f, 0.34f, 0.18f},
                           {0.30f, 0.65f, 0.32f},
                           {1.0f, 0.80f, 0.22f}};
  for (int i = 0; i < kMeshes; ++i) {
    // Spread over what the camera sees, so nearly all of them are drawn.
    const Vector3 p{random.Range(-12.0f, 12.0f), random.Range(0.0f, 2.0f),
                    random.Range(-5.0f, 8.0f)};
    scene->models.push_back(glm::translate(Matrix4(1.0f), p) *
                            glm::rotate(Matrix4(1.0f), random.Range(0.0f, 6.28f), {0, 1, 0}) *
                            glm::scale(Matrix4(1.0f), Vector3(random.Range(0.5f, 2.0f))));
    MaterialParams m;
    m.color = palette[i % 5];
    if (i % 50 == 0) m.texture = &scene->tracks;
    scene->materials.push_back(m);
  }
  for (int i = 0; i < 60; ++i) {
    scene->particles.push_back(
        {{random.Range(-5.0f, 5.0f), random.Range(0.0f, 3.0f), random.Range(-5.0f, 5.0f)},
         0.3f,
         {1, 1, 1, 0.8f}});
  }
  scene->line = {{0, 0.2f, 0}, {4, 0.2f, 4}, {8, 0.2f, 4}, {12, 0.2f, 10}};
  FrameSettings& s = scene->settings;
  s.view = MakeViewMatrix({0, 14, -12}, math::Euler(55, 0, 0));
  s.projection = MakePerspective(50, static_cast<float>(kWidth) / kHeight, 0.3f, 200);
  s.viewportWidth = kWidth;
  s.viewportHeight = kHeight;
  s.shadowExtent = 30;
  return scene.release();
}

Scene* Get() {
  static std::unique_ptr<Scene> scene(Build());
  return scene.get();
}

// Everything up to EndFrame: the renderer's own CPU work of queuing the frame.
void BuildFrame(Scene& s) {
  Renderer& r = *s.renderer;
  r.BeginFrame(s.settings);
  for (int i = 0; i < kMeshes; ++i) {
    r.DrawMesh(s.meshes[i % s.meshes.size()], s.models[i], s.materials[i]);
  }
  r.DrawBillboards(s.particles);
  LineStyle line;
  line.width = 0.4f;
  line.color = {1, 0.9f, 0.3f, 0.9f};
  r.DrawLine(s.line, line);

  RoundedRectStyle panel;
  panel.color = {1, 1, 1, 0.92f};
  panel.borderWidth = 3;
  r.DrawRoundedRect2D({20, kHeight - 100.0f, 520, 80}, panel);
  TextStyle counter;
  counter.size = 28;
  counter.color = {0.15f, 0.2f, 0.3f};
  for (int i = 0; i < 5; ++i) {
    r.DrawRect2D({35.0f + i * 100, kHeight - 88.0f, 56, 56}, {1, 1, 1}, &s.icons[i]);
    r.DrawText2D(*s.font, "123", Vector2{95.0f + i * 100, kHeight - 68.0f}, counter);
  }
  TextStyle title;
  title.size = 56;
  title.outlineWidth = 4;
  title.align = TextAlign::Center;
  title.verticalAlign = TextVerticalAlign::Middle;
  r.DrawText2D(*s.font, "TAP TO START", Rect{0, 40, kWidth, 100}, title);
  r.DrawImage2D({kWidth - 120.0f, kHeight - 120.0f, 90, 90}, {0.3f, 0.85f, 0.4f}, nullptr,
                {FillMethod::Radial360, 0.7f, FillOrigin::Top, true});
}

void SubmitFrame(Scene& s) {
  BuildFrame(s);
  s.renderer->EndFrame();
}

void BM_FrameBuild(benchmark::State& state) {
  Scene* s = Get();
  if (s == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    BuildFrame(*s);
    state.PauseTiming();
    s->renderer->EndFrame();
    glFinish();
    state.ResumeTiming();
  }
}
// The untimed EndFrame costs far more than the timed part; a fixed count keeps the run short.
BENCHMARK(BM_FrameBuild)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_FrameSubmit(benchmark::State& state) {
  Scene* s = Get();
  if (s == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    SubmitFrame(*s);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["meshes"] = s->renderer->Stats().meshes;
  state.counters["triangles"] = s->renderer->Stats().triangles;
  state.counters["drawCalls"] = s->renderer->Stats().drawCalls;
}
BENCHMARK(BM_FrameSubmit)->Unit(benchmark::kMillisecond);

void BM_FrameFull(benchmark::State& state) {
  Scene* s = Get();
  if (s == nullptr) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    SubmitFrame(*s);
    glFinish();
  }
}
BENCHMARK(BM_FrameFull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
