#pragma once
// StoredFlags: booleans kept in the integer store, 1 for true and 0 for false. Any other stored
// number reads as false. Used for tool unlocks, completions, the one-shot player's mute.
#include <string_view>

class StoredFlags {
 public:
  StoredFlags() = delete;

  /// True exactly when the integer under `key` is 1; a missing key reads as `defaultValue`.
  static bool GetBool(std::string_view key, bool defaultValue);
  /// Stores 1 or 0 under `key`. False when the store refused the write (it logs why).
  static bool SetBool(std::string_view key, bool value);
};
