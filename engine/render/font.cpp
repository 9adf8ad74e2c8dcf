/*
 * Turns a font file into a distance-field atlas with glyph metrics and kerning, then answers
 * layout questions from them. Load reads and checks the file, takes the baked data from the cache
 * or bakes and stores it, then sorts glyphs into a direct table and a short list. Measuring
 * decodes UTF-8, finds each glyph and sums advances and kerning. Glyph boxes, advances and kerning
 * are in pixels at the bake size and need scaling by size / bakeSize_, while ascent, descent and
 * line height are per unit of text size.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/log/log.h"
#include "engine/render/font_cache.h"

// Private to this file, as with stb_image in image.cpp.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {

// All lie above 255, so Load puts them in extras_. U+FFFD is here because DecodeUtf8 returns it
// for malformed bytes.
constexpr std::array<uint32_t, 9> kExtraCodepoints{0x2022, 0x2026, 0x2713, 0x2190, 0x2191,
                                                   0x2192, 0x2193, 0x20AC, 0xFFFD};
constexpr int kAtlasWidth = 1024;
// The kerning table's shape: Bake fills it, Load checks its size and Kerning indexes it, all with
// these constants.
constexpr int kFirstKern = 32, kKernCount = 95;  // printable ASCII

struct Bitmap {
  uint32_t codepoint;
  int width, height, xoff, yoff;
  unsigned char* pixels;  // owned by stb until freed
};

// An empty file counts as unreadable.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// stb_truetype trusts its input; reject anything that is not a plain font file whose table
// directory fits before handing it over.
bool LooksLikeFont(const std::vector<unsigned char>& data) {
  // The header takes 12 bytes and each table record 16, so a font with 10 tables needs at least
  // 172 bytes.
  if (data.size() < 12) return false;
  const uint32_t tag =
      (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
  if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) {
    return false;
  }
  const size_t tables = (size_t{data[4]} << 8) | data[5];
  return data.size() >= 12 + 16 * tables;
}

}  // namespace

// Returns the codepoint at pos and moves pos past it. Malformed input yields U+FFFD and moves one
// byte only, so a caller's loop still advances and decoding picks up again at the next byte. pos
// must be inside the text.
uint32_t DecodeUtf8(std::string_view text, size_t& pos) {
  assert(pos < text.size());
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // The sequence is cut off by the end of the text: a three-byte lead at pos 0 needs size 3 or
  // more.
  if (pos + extra >= text.size()) {
    ++pos;
    return 0xFFFD;
  }
  // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
  for (int i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + i]);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms and surrogates are malformed.
  static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // kMin holds the smallest value that needs each length: C0 80 decodes to 0, below 0x80, and is
  // refused.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<size_t>(extra) + 1;
  return cp;
}

namespace {

// Bakes every wanted glyph's distance field and shelf-packs them into one atlas.
void Bake(const stbtt_fontinfo& info, const FontOptions& options, BakedFont& out) {
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, options.bakeSize);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  // Font units to a fraction of the text size. With 1000 units per em and a bake size of 50, scale
  // is 0.05 and perSize 0.001, so an ascent of 800 becomes 0.8.
  const float perSize = scale / options.bakeSize;
  out.ascent = ascent * perSize;
  // Font descent is normally negative, below the baseline; it is stored as a positive distance.
  out.descent = -descent * perSize;
  out.lineHeight = (ascent - descent + lineGap) * perSize;

  std::vector<uint32_t> wanted;
  for (uint32_t c = 32; c < 127; ++c)
    wanted.push_back(c);
  for (uint32_t c = 160; c < 256; ++c)
    wanted.push_back(c);
  wanted.insert(wanted.end(), kExtraCodepoints.begin(), kExtraCodepoints.end());

  // The outline is stored as 128 and the value falls to 0 at sdfPadding pixels outside it. With
  // padding 8 a pixel of distance is 16 steps, so 4 pixels outside reads 64.
  const auto onEdge = static_cast<unsigned char>(128);
  const float distScale = 128.0f / static_cast<float>(options.sdfPadding);
  std::vector<Bitmap> bitmaps;
  std::vector<Font::Glyph>& glyphs = out.glyphs;
  glyphs.clear();
  for (uint32_t cp : wanted) {
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    // Index 0 means the font lacks this character; it is left out, and Find later uses the
    // fallback.
    if (index == 0) continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    Font::Glyph g;
    g.codepoint = cp;
    g.index = index;
    g.advance = advance * scale;
    Bitmap b{cp, 0, 0, 0, 0, nullptr};
    b.pixels = stbtt_GetGlyphSDF(&info, scale, index, options.sdfPadding, onEdge, distScale,
                                 &b.width, &b.height, &b.xoff, &b.yoff);
    g.visible = b.pixels != nullptr && b.width > 0 && b.height > 0;
    // Glyphs without a picture, such as the space, are kept for their advance. Both lists grow
    // together because the loops below pair them by index.
    glyphs.push_back(g);
    bitmaps.push_back(b);
  }

  std::vector<std::array<int, 2>> placed(bitmaps.size());
  // Fills shelves left to right with one empty texel around each glyph, so linear filtering does
  // not pick up a neighbour. A glyph 40 wide at x = 990 would need 1031 columns, so it starts a
  // new shelf below the tallest glyph of the current one.
  int x = 1, y = 1, shelf = 0;
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    if (!glyphs[i].visible) continue;
    if (x + bitmaps[i].width + 1 > kAtlasWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    placed[i] = {x, y};
    x += bitmaps[i].width + 1;
    shelf = std::max(shelf, bitmaps[i].height);
  }
  // The height is known only after all glyphs are placed, which is why copying takes a second
  // pass.
  const int atlasHeight = y + shelf + 1;
  out.atlasWidth = kAtlasWidth;
  out.atlasHeight = atlasHeight;
  out.atlas.assign(static_cast<size_t>(kAtlasWidth) * atlasHeight, 0);
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    Bitmap& b = bitmaps[i];
    Font::Glyph& g = glyphs[i];
    if (g.visible) {
      const auto [px, py] = placed[i];
      for (int row = 0; row < b.height; ++row) {
        std::copy_n(b.pixels + row * b.width, b.width,
                    out.atlas.begin() + static_cast<size_t>(py + row) * kAtlasWidth + px);
      }
      // Atlas row r sits at v = r / height (uploaded top row first), so the glyph's top edge
      // has the smaller v.
      g.x0 = static_cast<float>(b.xoff);
      g.x1 = static_cast<float>(b.xoff + b.width);
      // stb's yoff counts downwards from the baseline; the signs flip here so that y runs up.
      g.y1 = static_cast<float>(-b.yoff);
      g.y0 = static_cast<float>(-(b.yoff + b.height));
      g.u0 = static_cast<float>(px) / kAtlasWidth;
      g.u1 = static_cast<float>(px + b.width) / kAtlasWidth;
      g.v1 = static_cast<float>(py) / atlasHeight;
      g.v0 = static_cast<float>(py + b.height) / atlasHeight;
    }
    // The pixels are in the atlas by now, and this is the only place they are released.
    if (b.pixels != nullptr) stbtt_FreeSDF(b.pixels, nullptr);
  }

  // Kerning of printable ASCII pairs, looked up by glyph index.
  std::array<int, kKernCount> kernIndex{};
  for (const Font::Glyph& g : glyphs)
    if (g.codepoint >= kFirstKern && g.codepoint < kFirstKern + kKernCount)
      kernIndex[g.codepoint - kFirstKern] = g.index;
  out.kerning.assign(kKernCount * kKernCount, 0.0f);
  for (int a = 0; a < kKernCount; ++a) {
    // 0 marks a character the font lacks; its pairs keep zero kerning.
    if (kernIndex[a] == 0) continue;
    for (int b = 0; b < kKernCount; ++b) {
      if (kernIndex[b] == 0) continue;
      out.kerning[a * kKernCount + b] =
          stbtt_GetGlyphKernAdvance(&info, kernIndex[a], kernIndex[b]) * scale;
    }
  }
}

}  // namespace

namespace {

// The font file's bytes; false after a line when it is missing or no font.
bool ReadFontFile(const std::string& path, std::vector<unsigned char>& data) {
  if (!ReadFile(path, data)) {
    log::Error("render: cannot read font '{0}'", path);
    return false;
  }
  if (!LooksLikeFont(data)) {
    log::Error("render: '{0}' is not a TrueType font", path);
    return false;
  }
  return true;
}

// stb keeps a pointer into data rather than a copy, so data must stay alive and unchanged until
// Bake returns.
bool BakeData(const std::string& path, const std::vector<unsigned char>& data,
              const FontOptions& options, BakedFont& out) {
  stbtt_fontinfo info;
  if (stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
    log::Error("render: '{0}' is not a TrueType font", path);
    return false;
  }
  Bake(info, options, out);
  return true;
}

}  // namespace

// Bakes without reading or writing the cache; the caller gets the key to store the result under.
// The key is set even if baking then fails.
bool font_cache::BakeFile(const std::string& path, const FontOptions& options, uint64_t& key,
                          BakedFont& out) {
  assert(options.bakeSize > 0 && options.sdfPadding > 0);
  std::vector<unsigned char> data;
  if (!ReadFontFile(path, data)) return false;
  key = KeyOf(data, options);
  return BakeData(path, data, options, out);
}

// Returns nullptr after a logged error. The file is read even on a cache hit, because the key is
// computed from its bytes and the options.
std::unique_ptr<Font> Font::Load(const std::string& path, const FontOptions& options) {
  assert(options.bakeSize > 0 && options.sdfPadding > 0);
  std::vector<unsigned char> data;
  if (!ReadFontFile(path, data)) return nullptr;
  const uint64_t key = font_cache::KeyOf(data, options);
  BakedFont baked;
  // A cached table of another size would be indexed wrongly by Kerning, so it is treated as a miss
  // and baked again.
  if (!font_cache::Read(key, baked) || baked.kerning.size() != kKernCount * kKernCount) {
    if (!BakeData(path, data, options, baked)) return nullptr;
    font_cache::Write(key, baked);
  }

  std::unique_ptr<Font> font(new Font());
  font->bakeSize_ = options.bakeSize;
  font->padding_ = options.sdfPadding;
  font->ascent_ = baked.ascent;
  font->descent_ = baked.descent;
  font->lineHeight_ = baked.lineHeight;
  // Indexed by codepoint; slots that no glyph fills are recognised by codepoint 0.
  font->latin_.resize(256);
  for (const Glyph& g : baked.glyphs) {
    if (g.codepoint < 256) {
      font->latin_[g.codepoint] = g;
    } else {
      font->extras_.push_back(g);
    }
  }
  if (font->latin_['?'].codepoint == 0) {
    log::Error("render: font '{0}' has no '?' glyph", path);
    return nullptr;
  }
  font->kerning_ = std::move(baked.kerning);

  TextureOptions atlasOptions;
  atlasOptions.filter = TextureFilter::Linear;
  atlasOptions.wrap = TextureWrap::Clamp;
  atlasOptions.mipmaps = false;
  font->atlas_ =
      Texture::FromAlpha(baked.atlasWidth, baked.atlasHeight, baked.atlas.data(), atlasOptions);
  return font;
}

// Always returns a glyph, the fallback one when the font has none for the codepoint. Codepoint 0
// is excluded explicitly, since it would match an empty slot.
const Font::Glyph& Font::Find(uint32_t codepoint) const {
  if (codepoint < 256) {
    const Glyph& g = latin_[codepoint];
    return g.codepoint == codepoint && codepoint != 0 ? g : latin_[fallback_];
  }
  for (const Glyph& g : extras_) {
    if (g.codepoint == codepoint) return g;
  }
  return latin_[fallback_];
}

// Row is the left character, column the right: 'A' then 'V' is 33 * 95 + 54 = 3189. Pairs outside
// printable ASCII get 0.
float Font::Kerning(const Glyph& left, const Glyph& right) const {
  const int a = static_cast<int>(left.codepoint) - kFirstKern;
  const int b = static_cast<int>(right.codepoint) - kFirstKern;
  if (a < 0 || b < 0 || a >= kKernCount || b >= kKernCount) return 0.0f;
  return kerning_[a * kKernCount + b];
}

// Width of the first line only. Baked at 48 and asked for 24, scale is 0.5, so an advance of 20
// adds 10.
float Font::LineWidth(std::string_view text, float size) const {
  const float scale = size / bakeSize_;
  float width = 0.0f;
  const Glyph* prev = nullptr;
  for (size_t pos = 0; pos < text.size();) {
    const uint32_t cp = DecodeUtf8(text, pos);
    if (cp == '\n') break;
    // Skipped without touching prev, so it adds no width and does not break kerning.
    if (cp == '\r') continue;
    const Glyph& g = Find(cp);
    if (prev != nullptr) width += Kerning(*prev, g) * scale;
    width += g.advance * scale;
    prev = &g;
  }
  return width;
}

// Widest line by number of lines. A trailing newline counts as another, empty line: "ab\n" is two
// lines high.
Vector2 Font::MeasureText(std::string_view text, float size) const {
  if (text.empty()) return {0.0f, 0.0f};
  float width = 0.0f;
  int lines = 0;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    width = std::max(width, LineWidth(line, size));
    ++lines;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {width, lines * LineHeight(size)};
}

}  // namespace engine
