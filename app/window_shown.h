#pragma once
// Whether the desktop window really appeared. A window the display never maps runs on unseen;
// the loop asks this check after each pass and ends the run with an error once it says so.
#include <SDL2/SDL.h>

#include <string>

class WindowShownCheck {
 public:
  /// The window counts as missing after this long and this many passes without a sign of it.
  static constexpr double kSeconds = 5.0;
  static constexpr int kPasses = 30;

  /// A sign that the display shows the window: it was exposed, got the focus or the pointer,
  /// or the player used it.
  void Feed(const SDL_Event& event);
  /// After a pass: `flags` are the window's, `seconds` and `passes` count from its creation.
  /// Empty while the window is (or may yet be) shown; otherwise why it is taken as missing.
  std::string Missing(Uint32 flags, double seconds, int passes) const;
  bool Seen() const { return seen_; }

 private:
  bool seen_ = false;
};
