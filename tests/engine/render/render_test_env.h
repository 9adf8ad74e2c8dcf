#pragma once
// One GL context, renderer and font shared by the render tests: windowed where a display
// exists (so both SDL paths get exercised under xvfb-run), offscreen otherwise. Tests that
// need GL start with BH_REQUIRE_GL().
#include <gtest/gtest.h>

#include "engine/render/camera_math.h"
#include "engine/render/font.h"
#include "engine/render/graphics_context.h"
#include "engine/render/renderer.h"

namespace engine::test {

inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;

/// The shared context, created on first use; null when no GL context can be made.
GraphicsContext* Context();
Renderer* SharedRenderer();
/// DejaVu Sans, loaded on first use; null if it cannot be read.
const Font* SharedFont();

/// Destroys the shared context, renderer and font and makes them anew.
void RecreateContext();

/// Frame settings for a camera at `position` looking at `target`, sized to the context.
FrameSettings CameraLookingAt(const Vector3& position, const Vector3& target);

/// Distance between two pixels, the largest channel difference (alpha ignored).
int ColorDistance(Rgba8 a, Rgba8 b);
/// The byte colour a 0..1 colour should come out as.
Rgba8 Expected(const Color& c);

}  // namespace engine::test

#define BH_REQUIRE_GL()                                                     \
  do {                                                                      \
    if (::engine::test::Context() == nullptr) {                             \
      GTEST_SKIP() << "no OpenGL context could be created on this machine"; \
    }                                                                       \
  } while (false)
