#pragma once
// GL plumbing for the UI drawing tests. Uses the render tests' shared context, renderer and
// backdrop conventions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class UISystem;
}

namespace uitest {

/// Whether a GL context (offscreen or windowed) could be made.
bool HasGL();
int ViewportWidth();
int ViewportHeight();

struct Rgb {
  int r = 0, g = 0, b = 0;
};
/// The byte colour a 0..1 colour comes out as.
Rgb Expected(const engine::Color& c);
/// Largest channel difference.
int Distance(Rgb a, Rgb b);

/// A read-back frame, addressed from the bottom-left.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // bottom row first
  Rgb At(int x, int y) const;
};

/// A camera for world-space canvases: at `eye`, looking at `target`.
struct View {
  engine::Vector3 eye{0, 0, -10};
  engine::Vector3 target{0, 0, 0};
};

/// Draws the world's UI over a flat `backdrop` (no sky gradient, no shadows) and reads the
/// frame back.
Frame DrawUI(engine::UISystem& ui, engine::Color backdrop, const View& view = {});
/// The pixel under a world point for `view`.
engine::Vector2 ToPixel(const engine::Vector3& world, const View& view = {});

}  // namespace uitest

#define BH_REQUIRE_UI_GL()                                                  \
  do {                                                                      \
    if (!::uitest::HasGL()) {                                               \
      GTEST_SKIP() << "no OpenGL context could be created on this machine"; \
    }                                                                       \
  } while (false)
