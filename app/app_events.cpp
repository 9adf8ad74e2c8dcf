/*
 * Sorts SDL events into three streams: pointer and keys go to the input system, focus and
 * lifecycle changes to the world, and saving, sound and caches to the hooks. Mouse and touch share
 * one held pointer, so each is ignored while the other owns it. Positions are scaled by the sizes
 * last given to SetSizes, which start at 1, so that call has to come before pointer events mean
 * anything.
 */
#include "app/app_events.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/key.h"
#include "engine/log/log.h"

AppEvents::AppEvents(engine::World& world, engine::InputSystem& input, Hooks hooks)
    : world_(world), input_(input), hooks_(std::move(hooks)) {}

void AppEvents::SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
  // Sizes are kept at 1 or more because ToPixelsX and ToPixelsY divide by the window size.
  drawableWidth_ = std::max(drawableWidth, 1);
  drawableHeight_ = std::max(drawableHeight, 1);
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  input_.SetScreenSize(drawableWidth_, drawableHeight_);
}

void AppEvents::SetDpi(float dpi) {
  input_.SetScreenDpi(dpi);
}

// Reads and clears the flag, so one return to the foreground restarts the frame clock once.
bool AppEvents::TakeResumed() {
  const bool resumed = resumed_;
  resumed_ = false;
  return resumed;
}

bool AppEvents::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_APP_TERMINATING:
      if (hooks_.saveNow) hooks_.saveNow();
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // Both the "will" and the "did" event land here; background_ turns the second into a no-op.
      EnterBackground();
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      EnterForeground();
      break;
    case SDL_APP_LOWMEMORY:
      engine::log::Info("app: low memory, dropping caches");
      if (hooks_.dropCaches) hooks_.dropCaches();
      break;
    case SDL_WINDOWEVENT:
      Window(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
          finger_ < 0) {
        pointerHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
        input_.FeedPointer(pointerHeld_, ToPixelsX(e.button.x), ToPixelsY(e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0)
        input_.FeedPointerMove(ToPixelsX(e.motion.x), ToPixelsY(e.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      Finger(e.tfinger, e.type);
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key gives one press until it is released.
      if (!e.key.repeat) input_.FeedKeyDown(static_cast<engine::Key>(e.key.keysym.sym));
      break;
    case SDL_KEYUP:
      input_.FeedKeyUp(static_cast<engine::Key>(e.key.keysym.sym));
      break;
    default:
      break;
  }
  return true;
}

void AppEvents::Window(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A touch the system takes away (a call, a notification shade) ends like a lift.
      ReleasePointer();
      world_.SendApplicationPause(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      world_.SendApplicationPause(false);
      break;
    default:
      break;
  }
}

void AppEvents::Finger(const SDL_TouchFingerEvent& f, uint32_t type) {
  const auto id = static_cast<int64_t>(f.fingerId);
  // A finger becomes the pointer only if no other finger is and the mouse button is up.
  if (type == SDL_FINGERDOWN && finger_ < 0 && !pointerHeld_) finger_ = id;
  if (id != finger_) return;
  const float x = f.x * static_cast<float>(drawableWidth_);
  // SDL gives touch positions as 0 to 1 with y down: 0.25 on a height of 1000 becomes 750.
  const float y = (1.0f - f.y) * static_cast<float>(drawableHeight_);
  if (type == SDL_FINGERMOTION) {
    input_.FeedPointerMove(x, y);
    return;
  }
  pointerHeld_ = type == SDL_FINGERDOWN;
  input_.FeedPointer(pointerHeld_, x, y);
  // The id is cleared only after the lift was fed, which frees the pointer for the next finger.
  if (type == SDL_FINGERUP) finger_ = -1;
}

void AppEvents::ReleasePointer() {
  if (pointerHeld_) input_.FeedPointer(false);
  pointerHeld_ = false;
  finger_ = -1;
}

void AppEvents::EnterBackground() {
  if (background_) return;
  background_ = true;
  // The lift goes in before the pause, so no drag outlives the stay in the background.
  ReleasePointer();
  world_.SendApplicationPause(true);
  if (hooks_.pauseSound) hooks_.pauseSound(true);
  // Inside the event: the system may end a backgrounded app without another word.
  if (hooks_.saveNow) hooks_.saveNow();
}

void AppEvents::EnterForeground() {
  if (!background_) return;
  background_ = false;
  resumed_ = true;
  if (hooks_.pauseSound) hooks_.pauseSound(false);
  world_.SendApplicationPause(false);
}

// Window coordinates (y down, window units) to drawable pixels (y up).
float AppEvents::ToPixelsX(int x) const {
  return static_cast<float>(x) * drawableWidth_ / windowWidth_;
}
// With a 600 high window and 1200 drawable pixels, y 150 becomes 1200 - 300 = 900.
float AppEvents::ToPixelsY(int y) const {
  return drawableHeight_ - static_cast<float>(y) * drawableHeight_ / windowHeight_;
}
