#pragma once
// TrueType fonts through stb_truetype: glyphs are baked once into a signed-distance-field
// atlas, so text stays sharp at any size and can be outlined. Covers ASCII, Latin-1 and a few
// symbols (• … ✓ ← ↑ → ↓ €); anything else draws as '?'. Text is UTF-8 and may hold '\n'.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

struct FontOptions {
  /// Pixel size the glyphs are baked at; larger gives crisper big text and a bigger atlas.
  float bakeSize = 40.0f;
  /// Distance-field margin around each glyph in baked pixels; bounds the outline width to
  /// padding × size / bakeSize pixels.
  int sdfPadding = 6;
};

/// Next code point of `text` at byte `pos`, advancing `pos`. A malformed sequence yields
/// U+FFFD and skips one byte. `pos` must be < text.size().
uint32_t DecodeUtf8(std::string_view text, size_t& pos);

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBoldPath =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  /// Loads a TTF file and bakes its atlas. Needs a current context. Logs "render: ..." and
  /// returns null when the file is missing or not a font.
  static std::unique_ptr<Font> Load(const std::string& path, const FontOptions& options = {});

  /// One baked glyph. Quad corners are relative to the pen on the baseline, in baked pixels
  /// with y up; uvs address the atlas.
  struct Glyph {
    uint32_t codepoint = 0;
    float advance = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool visible = false;
    int index = 0;  // glyph index in the font, for kerning
  };

  /// Height above the baseline of the tallest glyphs at `size` pixels.
  float Ascent(float size) const { return ascent_ * size; }
  /// Depth below the baseline (positive) at `size` pixels.
  float Descent(float size) const { return descent_ * size; }
  /// Baseline-to-baseline distance at `size` pixels.
  float LineHeight(float size) const { return lineHeight_ * size; }
  /// Advance width of `text` up to its first '\n', in pixels at `size`.
  float LineWidth(std::string_view text, float size) const;
  /// Width of the widest line and height (lines × line height), in pixels at `size`.
  Vector2 MeasureText(std::string_view text, float size) const;

  /// The glyph for a code point, or the '?' glyph when the font lacks it.
  const Glyph& Find(uint32_t codepoint) const;
  /// Kerning between two glyphs in baked pixels (ASCII pairs only; 0 otherwise).
  float Kerning(const Glyph& left, const Glyph& right) const;

  float BakeSize() const { return bakeSize_; }
  float SdfPadding() const { return static_cast<float>(padding_); }
  /// Single-channel distance atlas: 0.5 on glyph edges, above inside.
  const Texture& Atlas() const { return atlas_; }

 private:
  Font() = default;

  float bakeSize_ = 0;
  int padding_ = 0;
  // Per pixel of size, in units of the requested size.
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::vector<Glyph> latin_;   // code points 0..255; unbaked ones have codepoint 0
  std::vector<Glyph> extras_;  // the few symbols beyond Latin-1
  int fallback_ = '?';
  std::vector<float> kerning_;  // 95 × 95 printable ASCII pairs, baked pixels
  Texture atlas_;
};

}  // namespace engine
