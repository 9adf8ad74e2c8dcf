/*
 * Draws a UI system through the shared test renderer into the offscreen context and hands the
 * pixels back for checking. DrawUI copies the picture into a Frame whose row 0 is the bottom one,
 * so Frame::At takes the same upward y as canvas rects. ToPixel builds its camera just as DrawUI
 * does, so its result fits a frame drawn with the same View. All but Expected, Distance and
 * Frame::At need a context, so callers check HasGL first.
 */
#include "tests/engine/ui/ui_gl_env.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/camera_math.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_test_env.h"

namespace uitest {

using namespace engine;

bool HasGL() {
  return test::Context() != nullptr;
}

int ViewportWidth() {
  return test::Context()->Width();
}

int ViewportHeight() {
  return test::Context()->Height();
}

Rgb Expected(const Color& c) {
  const Rgba8 b = ToRgba8(c);
  return {b.r, b.g, b.b};
}

int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgb Frame::At(int x, int y) const {
  // Points outside the picture read the nearest edge pixel.
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2]};
}

Frame DrawUI(UISystem& ui, Color backdrop, const View& view) {
  GraphicsContext& context = *test::Context();
  Renderer& renderer = *test::SharedRenderer();
  context.BindTarget();
  FrameSettings settings = test::CameraLookingAt(view.eye, view.target);
  // One colour for both ends of the sky leaves a flat backdrop to compare with.
  settings.skyTop = settings.skyBottom = backdrop;
  settings.shadowsEnabled = false;
  renderer.BeginFrame(settings);
  ui.Draw(renderer, settings.viewportWidth, settings.viewportHeight, settings.view);
  renderer.EndFrame();
  const auto image = context.ReadPixels();
  Frame frame;
  frame.width = image.width;
  frame.height = image.height;
  frame.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba8 c = image.AtFromBottom(x, y);
      uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return frame;
}

Vector2 ToPixel(const Vector3& world, const View& view) {
  const FrameSettings s = test::CameraLookingAt(view.eye, view.target);
  const Vector3 v = WorldToViewport(world, s.view, s.projection);
  return {v.x * s.viewportWidth, v.y * s.viewportHeight};
}

}  // namespace uitest
