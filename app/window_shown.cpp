/*
 * Latches the first event that proves the window visible; until then, window flags and elapsed
 * time decide whether a reason for failure is returned.
 */
#include "app/window_shown.h"

void WindowShownCheck::Feed(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        // (SDL sends SHOWN itself when it asks for the window, so it proves nothing.)
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_ENTER:
          seen_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_KEYDOWN:
      seen_ = true;
      break;
    default:
      break;
  }
}

std::string WindowShownCheck::Missing(Uint32 flags, double seconds, int passes) const {
  // One sign settles it for good, so a window hidden or minimized later is not reported.
  if (seen_) return {};
  if ((flags & SDL_WINDOW_HIDDEN) != 0 || (flags & SDL_WINDOW_SHOWN) == 0) return "it is hidden";
  if ((flags & SDL_WINDOW_MINIMIZED) != 0) return "it is minimized";
  // Both limits must be reached: 6 seconds with only 10 slow passes still returns empty.
  if (seconds >= kSeconds && passes >= kPasses) return "the display never exposed it";
  return {};
}
