#include "app/graphics_loop.h"

#include <SDL.h>

#include <string>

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
  engine::ContextOptions c{
      o.width,     o.height,
      "Brickhaul", offscreen ? engine::ContextMode::Offscreen : engine::ContextMode::Windowed,
      !offscreen,  !offscreen,
      o.api};
#ifndef __EMSCRIPTEN__
  // (In a browser the page sizes the canvas.)
  if (!offscreen && !o.sizeGiven) {
    c.width = kWindowWidth;
    c.height = kWindowHeight;
    c.fitToScreen = true;
  }
#endif
  return engine::GraphicsContext::Create(c);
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

WindowLoop::WindowLoop(engine::World& world, engine::GraphicsContext& context, const AppOptions& o,
                       FrameStatsRecorder* stats, AppEvents::Hooks hooks)
    : world_(world),
      context_(context),
      options_(o),
      stats_(stats),
      events_(world, engine::InputSystem::Install(world), std::move(hooks)),
      frequency_(SDL_GetPerformanceFrequency()),
      last_(SDL_GetPerformanceCounter()),
      start_(last_) {
  RefreshSizes();
}

// A rotation, a resize or another display: the UI lays out for it from the next frame on.
void WindowLoop::RefreshSizes() {
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(context_.Window(), &windowWidth, &windowHeight);
  const int display = SDL_GetWindowDisplayIndex(context_.Window());
  if (windowWidth == lastWindowWidth_ && windowHeight == lastWindowHeight_ &&
      display == lastDisplay_)
    return;
  events_.SetSizes(context_.Width(), context_.Height(), windowWidth, windowHeight);
  events_.SetDpi(options_.dpi > 0 ? options_.dpi : DisplayDpi(context_));
  lastWindowWidth_ = windowWidth;
  lastWindowHeight_ = windowHeight;
  lastDisplay_ = display;
}

// False once the display is taken never to have shown the window.
bool WindowLoop::CheckShown() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas is shown with the page
#else
  // (An offscreen target is hidden on purpose.)
  if (shown_.Seen() || context_.Mode() != engine::ContextMode::Windowed) return true;
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start_) / frequency_;
  const std::string why = shown_.Missing(SDL_GetWindowFlags(context_.Window()), seconds, ++passes_);
  if (why.empty()) return true;
  const char* error = SDL_GetError();
  const char* driver = SDL_GetCurrentVideoDriver();
  engine::log::Error("brickhaul: the window did not appear ({0}) on video driver '{1}': {2}", why,
                     driver ? driver : "?", error && *error ? error : "no SDL error");
  windowMissing_ = true;
  return false;
#endif
}

bool WindowLoop::RunPass() {
  // The game may ask to quit in any frame: the loop ends once that frame is done.
  if (!running_ || world_.quitRequested() || (options_.frames >= 0 && frame_ >= options_.frames))
    return false;
  SDL_Event e;
  while (running_ && SDL_PollEvent(&e)) {
    context_.HandleEvent(e);
    shown_.Feed(e);
    running_ = events_.Handle(e);
  }
  if (!running_) return false;
  if (!CheckShown()) {
    running_ = false;
    return false;
  }
  RefreshSizes();
  // Nothing is stepped or drawn in the background; the surface may be gone.
  if (events_.InBackground()) return true;
  uint64_t now = SDL_GetPerformanceCounter();
  // Back from the background, the clock starts again: the time away is not simulated.
  if (events_.TakeResumed()) last_ = now - frequency_ / 60;
  if (stats_) stats_->BeginFrame();
  // A recorded game steps 1/60 s per frame, as its headless replay will.
  const float dt = options_.recordFile.empty()
                       ? static_cast<float>(static_cast<double>(now - last_) / frequency_)
                       : 1.0f / 60.0f;
  world_.Step(dt);
  if (stats_) stats_->EndFrame();
  last_ = now;
  ++frame_;
  return true;
}

bool RunWindowLoop(engine::World& world, engine::GraphicsContext& context, const AppOptions& o,
                   FrameStatsRecorder* stats, AppEvents::Hooks hooks) {
  WindowLoop loop(world, context, o, stats, std::move(hooks));
  while (loop.RunPass()) {
    // In the background, wake for the event that brings the app back.
    if (loop.InBackground()) SDL_WaitEventTimeout(nullptr, 100);
  }
  return !loop.WindowMissing();
}

bool WriteScreenshot(engine::World& world, const std::string& path) {
  engine::RenderSystem* render = engine::RenderSystem::Find(world);
  if (!render || !render->Screenshot(path)) return false;
  engine::log::Info("brickhaul: wrote {0}", path);
  return true;
}
