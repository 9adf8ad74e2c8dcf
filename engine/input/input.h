#pragma once
// Input: read-only view of the current World's input for this frame (see input_system.h).
// Without an installed InputSystem everything reads as idle and the screen has the default
// size. Valid on the main thread while a World exists.
#include "engine/input/input_system.h"
#include "engine/input/key.h"
#include "engine/math/math.h"

namespace engine {

class Input {
 public:
  /// The primary pointer went down this frame.
  static bool GetPointerDown();
  /// The primary pointer is down.
  static bool GetPointer();
  /// The primary pointer went up this frame.
  static bool GetPointerUp();
  /// Pixels from the bottom-left corner, y up; z is 0.
  static Vector3 PointerPosition();
  /// Whether the pointer in general is over a user-interface widget.
  static bool IsPointerOverUI();
  /// Whether touch number `touchId` is over a user-interface widget.
  static bool IsPointerOverUI(int touchId);
  /// The key went down this frame.
  static bool GetKeyDown(Key key);
  /// The key is down.
  static bool GetKey(Key key);
  /// Screen size in pixels.
  static int ScreenWidth();
  static int ScreenHeight();
  /// Pixels per inch of the screen.
  static float ScreenDpi();
};

}  // namespace engine
