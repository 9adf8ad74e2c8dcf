#include "tests/engine/render/render_test_env.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace engine::test {

namespace {

struct Shared {
  bool tried = false;
  bool fontTried = false;
  std::unique_ptr<GraphicsContext> context;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Font> font;
};

Shared& State() {
  static Shared shared;
  return shared;
}

void EnsureCreated() {
  Shared& s = State();
  if (s.tried) return;
  s.tried = true;
  ContextOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.title = "render tests";
  options.vsync = false;
  options.resizable = false;
  // Offscreen also where a display exists: every machine draws into the same kind of target,
  // and no window opens during a test run.
  options.mode = ContextMode::Offscreen;
  s.context = GraphicsContext::Create(options);
  if (!s.context) return;
  RendererOptions rendererOptions;
  rendererOptions.shadowMapSize = 1024;
  s.renderer = Renderer::Create(rendererOptions);
  if (!s.renderer) s.context.reset();
}

// Tears the shared objects down in order before the process exits.
class RenderEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    Shared& s = State();
    s.font.reset();
    s.renderer.reset();
    s.context.reset();
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

}  // namespace

void RecreateContext() {
  Shared& s = State();
  s.font.reset();
  s.renderer.reset();
  s.context.reset();
  s.tried = s.fontTried = false;
  EnsureCreated();
}

GraphicsContext* Context() {
  EnsureCreated();
  return State().context.get();
}

Renderer* SharedRenderer() {
  EnsureCreated();
  return State().renderer.get();
}

// Baking the atlas is the slowest step of the setup, so only tests that draw text pay it.
const Font* SharedFont() {
  EnsureCreated();
  Shared& s = State();
  if (s.context && !s.fontTried) {
    s.fontTried = true;
    s.font = Font::Load(Font::kDefaultPath);
  }
  return s.font.get();
}

FrameSettings CameraLookingAt(const Vector3& position, const Vector3& target) {
  FrameSettings s;
  const Quaternion rotation = math::LookRotation(target - position);
  s.view = MakeViewMatrix(position, rotation);
  const int w = Context()->Width(), h = Context()->Height();
  s.projection = MakePerspective(50.0f, static_cast<float>(w) / h, 0.3f, 100.0f);
  s.viewportWidth = w;
  s.viewportHeight = h;
  s.shadowFocus = target;
  s.shadowExtent = 12.0f;
  return s;
}

int ColorDistance(Rgba8 a, Rgba8 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgba8 Expected(const Color& c) {
  return ToRgba8(c);
}

}  // namespace engine::test

// Under the leak checker: SDL's X11 driver opens a D-Bus connection whose buffers libdbus
// keeps until process exit. Only windowed runs (a display present) reach it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
