#pragma once
// The world's input module. Raw events (from the window layer, a script or a test) are fed
// between frames; BeginFrame latches them into the state that every reader sees for the whole
// frame, so "pressed this frame" holds for exactly one frame.
//
// Pointer: the primary pointer only (the first touch, or the left mouse button). Positions are
// pixels with the origin at the screen's bottom-left and y upwards; the window layer flips
// SDL's y (y = height − sdlY) and drops SDL's synthetic mouse events from touches (their
// `which` is SDL_TOUCH_MOUSEID), so one finger gives one pointer stream.
//
// Main thread only. Install() the system once per World before the first frame that reads
// input (the app, the headless runner and tests do this); without one, Input reads as idle.
#include <bitset>
#include <functional>
#include <optional>

#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/key.h"
#include "engine/math/math.h"

namespace engine {

/// What the input looks like for the current frame.
struct InputState {
  bool pointerDown = false;          ///< the pointer went down since the previous frame
  bool pointerHeld = false;          ///< the pointer is down now
  bool pointerUp = false;            ///< the pointer went up since the previous frame
  Vector3 pointerPosition{0, 0, 0};  ///< pixels, y up, z 0
  std::bitset<kKeySlots> keysDown;   ///< went down since the previous frame
  std::bitset<kKeySlots> keysHeld;   ///< down now
};

class InputSystem : public WorldSystem {
 public:
  /// Sentinel touch id: "the pointer in general", as opposed to touch number N.
  static constexpr int kAnyPointer = -1;
  /// Screen size until SetScreenSize is called, pixels.
  static constexpr int kDefaultScreenWidth = 1280;
  static constexpr int kDefaultScreenHeight = 720;
  /// Screen density until SetScreenDpi is called (a desktop monitor), pixels per inch.
  static constexpr float kDefaultScreenDpi = 96.0f;

  /// The world's input system, added on the first call. Call outside system loops (set-up).
  static InputSystem& Install(World& world);
  /// The world's input system, or nullptr when none was installed.
  static InputSystem* Find(const World& world);

  // Feeding: between frames (or before the first). Takes effect at the next BeginFrame.
  /// The pointer is down (`down`) or up at pixel (x, y), y up. A change of `down` is a press
  /// or a release; the same value again only moves the pointer.
  void FeedPointer(bool down, float x, float y);
  /// Presses or releases the pointer where it is.
  void FeedPointer(bool down) { FeedPointer(down, raw_.position.x, raw_.position.y); }
  /// Moves the pointer to pixel (x, y) without pressing or releasing it.
  void FeedPointerMove(float x, float y) { raw_.position = Vector3{x, y, 0}; }
  /// A key went down and up again: pressed in the next frame, not held.
  void FeedKey(Key key);
  /// A key went down (held until FeedKeyUp).
  void FeedKeyDown(Key key);
  void FeedKeyUp(Key key);
  /// Screen size in pixels; readers see it at once.
  void SetScreenSize(int width, int height);
  /// Screen density in pixels per inch (a phone's is 300 to 600); values ≤ 0 keep the old one.
  void SetScreenDpi(float dpi);

  /// The UI layer's hit test: is the pointer (kAnyPointer) or touch `touchId` over a widget?
  using OverUIPredicate = std::function<bool(int touchId)>;
  void SetPointerOverUIPredicate(OverUIPredicate predicate) { overUI_ = std::move(predicate); }
  /// Forces the answer of IsPointerOverUI (tests, scripts); nullopt returns to the predicate.
  void SetPointerOverUIOverride(std::optional<bool> overUI) { overUIOverride_ = overUI; }

  /// Plays `script` from the next frame on: each BeginFrame first applies the script's next
  /// frame. Replaces a script already playing.
  void PlayScript(InputScript script);
  bool IsPlayingScript() const { return script_.has_value(); }

  // Reading: the state latched for the current frame.
  const InputState& state() const { return frame_; }
  bool IsPointerOverUI(int touchId = kAnyPointer) const;
  int screenWidth() const { return screenWidth_; }
  float screenDpi() const { return screenDpi_; }
  int screenHeight() const { return screenHeight_; }

  void BeginFrame() override;

 private:
  struct Pending {
    bool held = false;
    bool pressed = false;
    bool released = false;
    Vector3 position{0, 0, 0};
    std::bitset<kKeySlots> keysHeld;
    std::bitset<kKeySlots> keysPressed;
  };

  Pending raw_;
  InputState frame_;
  int screenWidth_ = kDefaultScreenWidth;
  int screenHeight_ = kDefaultScreenHeight;
  float screenDpi_ = kDefaultScreenDpi;
  OverUIPredicate overUI_;
  std::optional<bool> overUIOverride_;
  std::optional<InputScript> script_;
  int scriptFrame_ = 0;
};

}  // namespace engine
