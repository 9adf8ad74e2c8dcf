#include "app/graphics_loop.h"

#include <SDL.h>

#include "app/frame_stats.h"
#include "app/ui_overlay.h"
#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/graphics_context.h"
#include "engine/render/render_system.h"

namespace {

// Feeds one SDL event to the input system. SDL also turns touches into synthetic mouse
// events (which == SDL_TOUCH_MOUSEID); those are dropped so one finger is one pointer.
class EventPump {
 public:
  EventPump(engine::World& world, engine::GraphicsContext& context)
      : world_(world), context_(context), input_(engine::InputSystem::Install(world)) {
    input_.SetScreenSize(context.Width(), context.Height());
  }

  /// False once the window asked to close.
  bool Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      context_.HandleEvent(e);
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_WINDOWEVENT:
          Window(e.window);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            engine::Vector2 p = ToPixels(e.button.x, e.button.y);
            input_.FeedPointer(e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) {
            engine::Vector2 p = ToPixels(e.motion.x, e.motion.y);
            input_.FeedPointerMove(p.x, p.y);
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
          Finger(e.tfinger, e.type);
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat) input_.FeedKeyDown(static_cast<engine::Key>(e.key.keysym.sym));
          break;
        case SDL_KEYUP:
          input_.FeedKeyUp(static_cast<engine::Key>(e.key.keysym.sym));
          break;
        default:
          break;
      }
    }
    return true;
  }

 private:
  void Window(const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        world_.SendApplicationPause(true);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        world_.SendApplicationPause(false);
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        input_.SetScreenSize(context_.Width(), context_.Height());
        break;
      default:
        break;
    }
  }

  // The first finger down is the pointer until it lifts.
  void Finger(const SDL_TouchFingerEvent& f, uint32_t type) {
    if (type == SDL_FINGERDOWN && finger_ < 0) finger_ = static_cast<int64_t>(f.fingerId);
    if (static_cast<int64_t>(f.fingerId) != finger_) return;
    const float x = f.x * context_.Width();
    const float y = (1.0f - f.y) * context_.Height();
    if (type == SDL_FINGERMOTION) {
      input_.FeedPointerMove(x, y);
    } else {
      input_.FeedPointer(type == SDL_FINGERDOWN, x, y);
      if (type == SDL_FINGERUP) finger_ = -1;
    }
  }

  // Window coordinates (y down) to drawable pixels (y up).
  engine::Vector2 ToPixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(context_.Window(), &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(context_.Width()) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(context_.Height()) / wh : 1.0f;
    return {x * sx, context_.Height() - y * sy};
  }

  engine::World& world_;
  engine::GraphicsContext& context_;
  engine::InputSystem& input_;
  int64_t finger_ = -1;
};

}  // namespace

std::unique_ptr<engine::GraphicsContext> OpenContext(const AppOptions& o, bool offscreen) {
  return engine::GraphicsContext::Create(
      {o.width, o.height, "Brickhaul",
       offscreen ? engine::ContextMode::Offscreen : engine::ContextMode::Windowed, !offscreen,
       !offscreen, o.api});
}

bool InstallGraphics(engine::World& world, engine::GraphicsContext& context) {
  engine::RenderSystem* render = engine::RenderSystem::Install(world, context);
  if (!render) return false;
  render->SetOverlayPass(MakeUiOverlay(world, engine::AssetStore::Of(world).root().string()));
  engine::InputSystem::Install(world).SetScreenSize(context.Width(), context.Height());
  return true;
}

void RunWindowLoop(engine::World& world, engine::GraphicsContext& context, const AppOptions& o,
                   FrameStatsRecorder* stats) {
  EventPump pump(world, context);
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  for (int frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
    if (!pump.Pump()) break;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (stats) stats->BeginFrame();
    world.Step(static_cast<float>(static_cast<double>(now - last) / frequency));
    if (stats) stats->EndFrame();
    last = now;
  }
}

bool WriteScreenshot(engine::World& world, const std::string& path) {
  engine::RenderSystem* render = engine::RenderSystem::Find(world);
  if (!render || !render->Screenshot(path)) return false;
  engine::log::Info("brickhaul: wrote {0}", path);
  return true;
}
