#pragma once
// AppEvents: SDL's events turned into the engine's, for a desktop window and a phone alike.
//
//   AppEvents events(world, input, hooks);
//   events.SetSizes(drawableW, drawableH, windowW, windowH);
//   while (SDL_PollEvent(&e)) if (!events.Handle(e)) quit = true;
//   if (events.InBackground()) wait; else { if (events.TakeResumed()) restart the frame clock;
//   step; }
//
// Pointer: the left mouse button, or the first finger down until it lifts; a second finger
// neither steers nor breaks the first one's drag. SDL's synthetic mouse events for touches are
// dropped, so one finger is one pointer. Losing focus releases a held pointer, as a lift.
// Lifecycle: going to the background pauses the app (OnApplicationPause(true)), the sound and
// the frame loop, and flushes the save within the event; coming back resumes them and the
// frame clock starts again from that moment, so tasks and timers do not jump. Low memory drops
// what can be rebuilt. The system's back key is fed as Key::Back for the game to answer.
#include <SDL.h>

#include <cstdint>
#include <functional>

namespace engine {
class InputSystem;
class World;
}  // namespace engine

class AppEvents {
 public:
  /// What the app does around the World on lifecycle events; unset hooks do nothing.
  struct Hooks {
    std::function<void()> saveNow;  // flush and checkpoint the save
    std::function<void(bool paused)> pauseSound;
    std::function<void()> dropCaches;
  };

  AppEvents(engine::World& world, engine::InputSystem& input, Hooks hooks = {});

  /// Drawable size in pixels and window size in SDL's units (mouse coordinates). A rotated
  /// phone or a resized window reports new sizes; the UI lays out for them in the next frame.
  void SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);
  /// The display's density in pixels per inch (≤ 0: unknown, the last one stays).
  void SetDpi(float dpi);
  /// Feeds one event; false when the app is to quit (window closed, app terminating).
  bool Handle(const SDL_Event& event);

  /// Between going to the background and coming back: nothing should be stepped or drawn.
  bool InBackground() const { return background_; }
  /// True once after coming back to the foreground.
  bool TakeResumed();

 private:
  void Window(const SDL_WindowEvent& w);
  void Finger(const SDL_TouchFingerEvent& f, uint32_t type);
  void EnterBackground();
  void EnterForeground();
  void ReleasePointer();
  float ToPixelsX(int x) const;
  float ToPixelsY(int y) const;

  engine::World& world_;
  engine::InputSystem& input_;
  Hooks hooks_;
  int drawableWidth_ = 1, drawableHeight_ = 1, windowWidth_ = 1, windowHeight_ = 1;
  int64_t finger_ = -1;  // the finger that is the pointer; -1 for none
  bool pointerHeld_ = false;
  bool background_ = false;
  bool resumed_ = false;
};
