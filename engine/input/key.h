#pragma once
// Keyboard keys. The values are SDL keycodes, so the window layer passes an SDL_Keycode
// straight through with a cast; keys outside this list are ignored by the input system.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

namespace key_detail {
inline constexpr int32_t kScancodeMask = 1 << 30;  // SDLK_SCANCODE_MASK
}

enum class Key : int32_t {
  Unknown = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Comma = 44,
  Minus = 45,
  Period = 46,
  Slash = 47,
  Digit0 = 48,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Equals = 61,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  F1 = key_detail::kScancodeMask | 58,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Right = key_detail::kScancodeMask | 79,
  Left,
  Down,
  Up,
  /// A phone's system back key (SDLK_AC_BACK).
  Back = key_detail::kScancodeMask | 270,
};

/// Number of slots of KeyIndex().
inline constexpr int kKeySlots = 512;

/// Dense slot of a keycode in [0, kKeySlots): plain keycodes below 128 and scancode keys below
/// scancode 384; −1 for any other value.
int KeyIndex(Key key);

/// The key named `name`, case-insensitive: "A".."Z", "0".."9", "F1".."F12", "Space",
/// "Escape" ("Esc"), "Return" ("Enter"), "Tab", "Backspace", "Delete", "Minus", "Equals",
/// "Comma", "Period", "Slash", "Up", "Down", "Left", "Right", "Back".
std::optional<Key> KeyFromName(std::string_view name);

/// The canonical name of a key as KeyFromName() accepts it; "Unknown" for others.
std::string_view KeyName(Key key);

}  // namespace engine
