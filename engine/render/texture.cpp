/*
 * Makes GL textures from images or single-channel values, and draws simple pattern images on the
 * CPU. The creating functions bind a new texture, upload level 0, set filter and wrap through
 * ApplyOptions, and then build the smaller levels with HalveTexels if mipmaps are in use. That
 * order matters, because ApplyOptions both acts on the bound texture and decides mipmaps_. Each
 * upload ends by binding texture 0, so callers must bind again before drawing. The pattern makers
 * touch no GL state and return images that FromImage can take.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// GL's first row is v = 0 (the bottom); images are stored top row first.
std::vector<uint8_t> BottomUp(const PixelImage& image) {
  // Four bytes a pixel, rows tightly packed. With height 3, output row 0 is copied from image row
  // 2.
  const size_t stride = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> rows(image.pixels.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&rows[y * stride], &image.pixels[(image.height - 1 - y) * stride], stride);
  }
  return rows;
}

// Levels 1.. of the mip chain of `level0` (`channels` bytes a texel), uploaded to the bound
// texture. Built on the CPU: a driver's glGenerateMipmap may compile a blit program on first
// use, which costs a software renderer far more at start-up than these few small images.
void UploadMipChain(const uint8_t* level0, int width, int height, int channels, GLenum format) {
  std::vector<uint8_t> above(level0, level0 + static_cast<size_t>(width) * height * channels);
  std::vector<uint8_t> below;
  // Runs until both sides are 1, since GL treats a mipmapped texture with missing levels as
  // incomplete. An 8 x 2 image gives 4 x 1, 2 x 1 and 1 x 1; a 1 x 1 image adds nothing.
  for (int level = 1; width > 1 || height > 1; ++level) {
    // Takes the size of the level above, so width and height are halved only afterwards. The swap
    // then makes this level the next source and reuses the other buffer.
    HalveTexels(above, width, height, channels, below);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    glTexImage2D(GL_TEXTURE_2D, level, format == GL_RED ? GL_R8 : GL_RGBA8, width, height, 0,
                 format, GL_UNSIGNED_BYTE, below.data());
    above.swap(below);
  }
}

}  // namespace

// Each texel below is the rounded mean of a 2 x 2 block above, channel by channel. Sizes round
// down but not below 1, so a width of 5 gives 2 and the last column is not read. The output vector
// must not be the storage behind the input, as it is resized first.
void HalveTexels(std::span<const uint8_t> above, int width, int height, int channels,
                 std::vector<uint8_t>& below) {
  assert(above.size() == static_cast<size_t>(width) * height * channels);
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  below.resize(static_cast<size_t>(w) * h * channels);
  auto at = [&](int x, int y, int c) {
    return static_cast<int>(above[(static_cast<size_t>(y) * width + x) * channels + c]);
  };
  for (int y = 0; y < h; ++y) {
    // The clamp matters when a side is 1: both rows are then row 0 and the mean is taken across
    // the other axis alone.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11,
      // where plain division would give 10.
      for (int c = 0; c < channels; ++c)
        below[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<uint8_t>(
            (at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
    }
  }
}

Rgba8 ToRgba8(const Color& c) {
  // Clamping first keeps the cast within a byte, and the added half rounds to nearest, so 0.5
  // becomes 128.
  auto byte = [](float v) { return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void Texture::ApplyOptions(const TextureOptions& options) {
  const bool linear = options.filter == TextureFilter::Linear;
  // Mipmaps are used only with linear filtering; a nearest-filtered texture ignores the option.
  mipmaps_ = options.mipmaps && linear;
  const GLint wrap = options.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  // GL's default minifying filter expects mipmaps, so a texture with only level 0 must be given a
  // plain filter to be complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps_ ? GL_LINEAR_MIPMAP_LINEAR : (linear ? GL_LINEAR : GL_NEAREST));
}

// The image must not be empty. Rows are flipped before upload, and the smaller levels are built
// from the flipped rows so that all levels agree.
Texture Texture::FromImage(const PixelImage& image, const TextureOptions& options) {
  assert(!image.Empty());
  Texture t;
  t.name_ = gl::TextureName::Create();
  t.width_ = image.width;
  t.height_ = image.height;
  const std::vector<uint8_t> rows = BottomUp(image);
  glBindTexture(GL_TEXTURE_2D, t.name_.Id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rows.data());
  t.ApplyOptions(options);
  if (t.mipmaps_) UploadMipChain(rows.data(), image.width, image.height, 4, GL_RGBA);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// Returns nullopt when the file yields no image, before any texture is created.
std::optional<Texture> Texture::Load(const std::string& path, const TextureOptions& options) {
  std::optional<PixelImage> image = LoadImageFile(path);
  if (!image) return std::nullopt;
  return FromImage(*image, options);
}

// Reads width * height bytes from values and uploads them in the order given, so the first row
// lands at v = 0, unlike FromImage, which flips. Shaders see white with the value as alpha on
// either path.
Texture Texture::FromAlpha(int width, int height, const uint8_t* values,
                           const TextureOptions& options) {
  assert(width > 0 && height > 0);
  Texture t;
  t.name_ = gl::TextureName::Create();
  t.width_ = width;
  t.height_ = height;
  glBindTexture(GL_TEXTURE_2D, t.name_.Id());
  // GL's default alignment of 4 expects padded rows, which would skew one-byte texels whenever the
  // width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!gl::HasTextureSwizzle()) {
    // White texels with the values as alpha, which the swizzle below gives elsewhere.
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
      texels[i * 4 + 3] = values[i];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    t.ApplyOptions(options);
    if (t.mipmaps_) UploadMipChain(texels.data(), width, height, 4, GL_RGBA);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, values);
  // One channel at a time: ES has no GL_TEXTURE_SWIZZLE_RGBA.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  t.ApplyOptions(options);
  if (t.mipmaps_) UploadMipChain(values, width, height, 1, GL_RED);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// Writes into the existing level 0, so the image must have the texture's exact size. Smaller
// levels are rebuilt too, or distant surfaces would still show the old picture.
void Texture::Update(const PixelImage& image) {
  assert(image.width == width_ && image.height == height_);
  const std::vector<uint8_t> rows = BottomUp(image);
  glBindTexture(GL_TEXTURE_2D, name_.Id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  if (mipmaps_) UploadMipChain(rows.data(), width_, height_, 4, GL_RGBA);
  glBindTexture(GL_TEXTURE_2D, 0);
}

PixelImage MakeCheckerImage(int size, int cells, Color a, Color b) {
  assert(size > 0 && cells > 0);
  PixelImage image(size, size);
  const Rgba8 ca = ToRgba8(a), cb = ToRgba8(b);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Multiplying before dividing spreads the cells over the full size even when it does not
      // divide evenly. With size 64 and 8 cells, x = 7 is in cell 0 and x = 8 in cell 1.
      const int cx = x * cells / size, cy = y * cells / size;
      image.Set(x, y, ((cx + cy) % 2 == 0) ? ca : cb);
    }
  }
  return image;
}

PixelImage MakeStripeImage(int width, int height, int stripes, Color base, Color stripe) {
  assert(width > 0 && height > 0 && stripes > 0);
  PixelImage image(width, height);
  const Color edge = math::Lerp(base, stripe, 0.45f);
  const Rgba8 cBase = ToRgba8(base), cStripe = ToRgba8(stripe), cEdge = ToRgba8(edge);
  for (int y = 0; y < height; ++y) {
    // Position inside one period, 0..1: a bar over the first half, a lighter edge after it.
    const float t = std::fmod(static_cast<float>(y) * stripes / height, 1.0f);
    // With height 64 and 4 stripes a period is 16 rows: rows 0 to 7 take the stripe colour, row 8
    // (t = 0.5) the blended edge, and rows 9 to 15 the base.
    const Rgba8 c = t < 0.45f ? cStripe : (t < 0.55f ? cEdge : cBase);
    for (int x = 0; x < width; ++x)
      image.Set(x, y, c);
  }
  return image;
}

PixelImage MakeSoftDiscImage(int size) {
  assert(size > 0);
  PixelImage image(size, size);
  const float c = 0.5f * size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;  // 0 centre, 1 edge
      // Alpha is full out to 0.65 of the radius, then eases to 0 at the edge along a smoothstep,
      // so neither end of the fade shows a crease. Corners lie beyond the edge and clamp to 0.
      const float a = math::Clamp01((1.0f - d) / 0.35f);
      image.Set(x, y, {255, 255, 255, static_cast<uint8_t>(a * a * (3 - 2 * a) * 255.0f)});
    }
  }
  return image;
}

// A ringWidth of 0 gives a filled disc; otherwise only a band inside the edge is kept. Colour
// stays white even where alpha is 0, so filtering brings in no dark fringe.
PixelImage MakeCircleImage(int size, float ringWidth) {
  assert(size > 0 && ringWidth >= 0.0f);
  PixelImage image(size, size);
  const float c = 0.5f * size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float r = std::hypot(x + 0.5f - c, y + 0.5f - c);
      // About one pixel of soft edge on each boundary.
      float coverage = math::Clamp01(c - r);
      // With size 16 and ring 2, the outer term falls from 1 at r = 7 to 0 at 8, and the inner one
      // rises from 0 at 6 to 1 at 7; the smaller of the two wins.
      if (ringWidth > 0.0f) coverage = std::min(coverage, math::Clamp01(r - (c - ringWidth)));
      image.Set(x, y, {255, 255, 255, static_cast<uint8_t>(coverage * 255.0f + 0.5f)});
    }
  }
  return image;
}

}  // namespace engine
