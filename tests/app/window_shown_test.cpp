/*
 * Checks when a window counts as missing, using hand-built SDL events and flags, so no real window
 * or display is needed. The table test passes flags, elapsed seconds and pass counts to a fresh
 * check and compares the reason text, empty meaning nothing is wrong. The second test feeds events
 * first, because one accepted sign silences later reports.
 */
#include "app/window_shown.h"

#include <gtest/gtest.h>

namespace {

SDL_Event WindowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

SDL_Event Event(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

constexpr Uint32 kShown = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
// The limits themselves, not values past them, so the "never exposed" case also pins that reaching
// both exactly is enough.
constexpr double kLate = WindowShownCheck::kSeconds;
constexpr int kMany = WindowShownCheck::kPasses;

TEST(WindowShownTest, AWindowTheDisplayNeverShowsIsMissingWithItsReason) {
  struct Case {
    const char* name;
    Uint32 flags;
    double seconds;
    int passes;
    std::string expected;
  };
  // Time and passes must both run out: 100000 passes in 0.5 s or 60 s in one pass gives no reason.
  // Hidden and minimized are reported at 0 s on pass 1, without waiting.
  const Case cases[] = {
      {"still starting", kShown, 0.1, 1, ""},
      {"many fast passes are not enough", kShown, 0.5, 100000, ""},
      {"a long first pass is not enough", kShown, 60, 1, ""},
      {"never exposed", kShown, kLate, kMany, "the display never exposed it"},
      {"hidden", SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN, 0, 1, "it is hidden"},
      {"not shown", SDL_WINDOW_OPENGL, 0, 1, "it is hidden"},
      {"minimized", kShown | SDL_WINDOW_MINIMIZED, 0, 1, "it is minimized"},
  };
  for (const Case& c : cases) {
    const WindowShownCheck check;
    EXPECT_EQ(check.Missing(c.flags, c.seconds, c.passes), c.expected) << c.name;
  }
}

TEST(WindowShownTest, ASignFromTheDisplayOrThePlayerShowsTheWindow) {
  const SDL_Event signs[] = {WindowEvent(SDL_WINDOWEVENT_EXPOSED),
                             WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                             WindowEvent(SDL_WINDOWEVENT_ENTER),
                             Event(SDL_MOUSEBUTTONDOWN),
                             Event(SDL_KEYDOWN),
                             Event(SDL_FINGERDOWN)};
  for (const SDL_Event& e : signs) {
    // A new check per event, so each sign has to suffice alone.
    WindowShownCheck check;
    check.Feed(e);
    // The cast prints the Uint8 as a number rather than a character.
    EXPECT_TRUE(check.Seen()) << e.type << " " << int(e.window.event);
    // Once seen, minimizing it later is the player's choice, not a missing window.
    EXPECT_EQ(check.Missing(kShown | SDL_WINDOW_MINIMIZED, kLate, kMany), "");
  }
  // SDL sends SHOWN itself when it asks for the window: no proof, nor are other events.
  const SDL_Event none[] = {WindowEvent(SDL_WINDOWEVENT_SHOWN),
                            WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), Event(SDL_QUIT)};
  WindowShownCheck check;
  for (const SDL_Event& e : none)
    check.Feed(e);
  EXPECT_FALSE(check.Seen());
  EXPECT_EQ(check.Missing(kShown, kLate, kMany), "the display never exposed it");
}

}  // namespace
