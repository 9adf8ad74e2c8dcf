/*
 * Makes small pictures in code when asked for one by name. MakeBuiltinTexture matches the name,
 * then pairs the pixels with the filter and wrap settings that suit them. The patterned ones go
 * through Fill, which calls a function of the pixel position once per texel. Nothing is cached
 * here, so each call builds the image again.
 */
#include "engine/render/builtin_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr int kSize = 64;

// Clamps before scaling, since a float outside 0..255 must not reach the cast. Adding 0.5 rounds
// to nearest: 0.72 gives 184.1, stored as 184.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Rgba8 Grey(float v, float alpha = 1.0f) {
  const uint8_t g = Byte(v);
  return {g, g, g, Byte(alpha)};
}

// Integer hash to 0..1, so patterns are the same on every machine.
float Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic keeps the overflowing products well defined.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // 24 bits fit a float exactly, and the range includes both 0 and 1.
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

// Smooth value noise with `cells` cells across the image; wraps at the image edge so the
// texture tiles without seams.
float ValueNoise(float x, float y, int cells, uint32_t seed) {
  // With 8 cells, x = 12 gives fx = 1.5: cell 1, halfway across.
  const float fx = x * cells / kSize, fy = y * cells / kSize;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int cx, int cy) {
    // The double modulo also wraps negatives: with 8 cells, 8 becomes 0 and -1 becomes 7.
    return Hash((cx % cells + cells) % cells, (cy % cells + cells) % cells, seed);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

template <class F>
PixelImage Fill(int size, F pixel) {
  PixelImage image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      image.Set(x, y, pixel(x, y));
  return image;
}

PixelImage Panel() {
  return Fill(kSize, [](int x, int y) {
    // Distance in texels to the nearest side: 0 to 2 is the dark frame, 3 and 4 the lighter inner
    // line.
    const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
    if (edge < 3) return Grey(0.72f);
    if (edge < 5) return Grey(0.86f);
    return Grey(0.97f + 0.03f * ValueNoise(x, y, 8, 5));
  });
}

PixelImage Glow() {
  return Fill(kSize, [](int x, int y) {
    // PixelImage rows run top-down, uv v runs bottom-up.
    const float u = (x + 0.5f) / kSize, v = 1.0f - (y + 0.5f) / kSize;
    // Alpha is 1 on the diagonal and about 0.37 where u and v differ by 0.18.
    const float d = std::abs(u - v) / 0.18f;
    return Grey(1.0f, std::exp(-d * d));
  });
}

PixelImage Arrow() {
  return Fill(kSize, [](int x, int y) {
    const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
    // A chevron: two bars meeting at u = 0.7 in the middle of v.
    const float tip = 0.7f - std::abs(v - 0.5f) * 0.8f;
    const float d = std::abs(u - tip);
    // Alpha ramps over two texels (2/64 in u) up to the bar's limit at d = 0.14, which smooths the
    // edge.
    const float inside = std::clamp((0.14f - d) * kSize * 0.5f, 0.0f, 1.0f);
    // Ends the bars softly at 0.42 from the middle, so rows near the top and bottom stay
    // transparent.
    const float edge = std::clamp((0.42f - std::abs(v - 0.5f)) * kSize * 0.5f, 0.0f, 1.0f);
    return Grey(1.0f, inside * edge);
  });
}

}  // namespace

std::optional<BuiltinTexture> MakeBuiltinTexture(std::string_view name) {
  const TextureOptions tiled{TextureFilter::Linear, TextureWrap::Repeat, true};
  const TextureOptions clamped{TextureFilter::Linear, TextureWrap::Clamp, false};
  if (name == "white") {
    return BuiltinTexture{PixelImage(1, 1, {255, 255, 255, 255}),
                          {TextureFilter::Nearest, TextureWrap::Repeat, false}};
  }
  if (name == "checker") {
    return BuiltinTexture{MakeCheckerImage(kSize, 8, {1, 1, 1}, {0.8f, 0.8f, 0.8f}),
                          {TextureFilter::Nearest, TextureWrap::Repeat, false}};
  }
  if (name == "panel") return BuiltinTexture{Panel(), tiled};
  if (name == "glow") return BuiltinTexture{Glow(), clamped};
  if (name == "arrow") return BuiltinTexture{Arrow(), tiled};
  if (name == "dot") return BuiltinTexture{MakeSoftDiscImage(kSize), clamped};
  if (name == "circle") return BuiltinTexture{MakeCircleImage(kSize), clamped};
  return std::nullopt;
}

// Kept by hand: a name added to or removed from MakeBuiltinTexture must change here too.
const char* BuiltinTextureNames() {
  return "white, checker, panel, glow, arrow, dot, circle";
}

}  // namespace engine
