#include "app/graphics_loop.h"

#include <SDL.h>

#include "app/app_events.h"
#include "app/devoverlay/dev_overlay.h"
#include "app/frame_stats.h"
#include "app/ui_overlay.h"
#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/graphics_context.h"
#include "engine/render/render_system.h"

std::unique_ptr<engine::GraphicsContext> OpenContext(const AppOptions& o, bool offscreen) {
  return engine::GraphicsContext::Create(
      {o.width, o.height, "Brickhaul",
       offscreen ? engine::ContextMode::Offscreen : engine::ContextMode::Windowed, !offscreen,
       !offscreen, o.api});
}

bool InstallGraphics(engine::World& world, engine::GraphicsContext& context, const AppOptions& o) {
  engine::RenderSystem* render = engine::RenderSystem::Install(world, context);
  if (!render) return false;
  render->SetRenderScale(o.renderScale);
  UiOverlay overlay = MakeUiOverlay(world, engine::AssetStore::Of(world).root().string());
  if (o.dev) overlay = WithDevOverlay(world, std::move(overlay));
  render->SetOverlayPass(std::move(overlay));
  engine::InputSystem::Install(world).SetScreenSize(context.Width(), context.Height());
  return true;
}

namespace {

// The density of the display the window is on, in drawable pixels per inch; 0 when SDL cannot
// tell (then the input system keeps its default).
float DisplayDpi(engine::GraphicsContext& context) {
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(context.Window());
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0;
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(context.Window(), &windowWidth, &windowHeight);
  // SDL reports the density in window units; a high-density drawable has more pixels.
  return windowWidth > 0 ? ddpi * static_cast<float>(context.Width()) / windowWidth : ddpi;
}

}  // namespace

void RunWindowLoop(engine::World& world, engine::GraphicsContext& context, const AppOptions& o,
                   FrameStatsRecorder* stats, AppEvents::Hooks hooks) {
  AppEvents events(world, engine::InputSystem::Install(world), std::move(hooks));
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  bool running = true;
  int lastWindowWidth = -1, lastWindowHeight = -1, lastDisplay = -2;
  // A rotation, a resize or another display: the UI lays out for it from the next frame on.
  auto refreshSizes = [&] {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(context.Window(), &windowWidth, &windowHeight);
    const int display = SDL_GetWindowDisplayIndex(context.Window());
    if (windowWidth == lastWindowWidth && windowHeight == lastWindowHeight &&
        display == lastDisplay)
      return;
    events.SetSizes(context.Width(), context.Height(), windowWidth, windowHeight);
    events.SetDpi(o.dpi > 0 ? o.dpi : DisplayDpi(context));
    lastWindowWidth = windowWidth;
    lastWindowHeight = windowHeight;
    lastDisplay = display;
  };
  refreshSizes();
  // The game may ask to quit in any frame: the loop ends once that frame is done.
  for (int frame = 0; running && !world.quitRequested() && (o.frames < 0 || frame < o.frames);) {
    SDL_Event e;
    while (running && SDL_PollEvent(&e)) {
      context.HandleEvent(e);
      running = events.Handle(e);
    }
    if (!running) break;
    refreshSizes();
    if (events.InBackground()) {
      // Nothing is stepped or drawn in the background; the surface may be gone.
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    uint64_t now = SDL_GetPerformanceCounter();
    // Back from the background, the clock starts again: the time away is not simulated.
    if (events.TakeResumed()) last = now - frequency / 60;
    if (stats) stats->BeginFrame();
    // A recorded game steps 1/60 s per frame, as its headless replay will.
    const float dt = o.recordFile.empty()
                         ? static_cast<float>(static_cast<double>(now - last) / frequency)
                         : 1.0f / 60.0f;
    world.Step(dt);
    if (stats) stats->EndFrame();
    last = now;
    ++frame;
  }
}

bool WriteScreenshot(engine::World& world, const std::string& path) {
  engine::RenderSystem* render = engine::RenderSystem::Find(world);
  if (!render || !render->Screenshot(path)) return false;
  engine::log::Info("brickhaul: wrote {0}", path);
  return true;
}
