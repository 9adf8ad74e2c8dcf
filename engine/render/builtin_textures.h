#pragma once
// Pictures that materials and particle systems name instead of a file: plain shapes that any
// game needs, made in code, the same on every machine; most are near-white patterns that the
// material colour tints. A game's own art (ground, bricks, treads) is PNG files in its assets.
//
//   "white"    plain white
//   "checker"  8 × 8 white and light grey squares
//   "panel"    a square with a darker frame (boards, crates, signs)
//   "glow"     a soft band along the uv diagonal on transparent (clamped): offset (1, −1)
//              hides it past one corner, (−1, 1) past the other, so a sweep moves between them
//   "arrow"    white chevrons pointing along +u on transparent (repeats; for tiled lines)
//   "dot"      soft round particle
//   "circle"   anti-aliased disc
#include <optional>
#include <string_view>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {

struct BuiltinTexture {
  PixelImage image;
  TextureOptions options;
};

/// The built-in picture of that name, or nothing for another name.
std::optional<BuiltinTexture> MakeBuiltinTexture(std::string_view name);
/// The names MakeBuiltinTexture knows, comma-separated, for messages.
const char* BuiltinTextureNames();

}  // namespace engine
