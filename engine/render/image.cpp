/*
 * Uses stb to turn encoded images into PixelImages and to write them as PNG, and gives access to
 * single pixels and whole rows. Both loaders ask stb for four channels whatever the source holds,
 * then pass the buffer to TakeStbPixels. Indexing, FlipRows and the PNG writer all rely on rows of
 * exactly width * 4 bytes with nothing between them.
 */
#include "engine/render/image.h"

#include <cassert>
#include <cstring>

#include "engine/log/log.h"

// stb stays private to this file: static linkage keeps its symbols from clashing with any
// other module that embeds the same headers.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

PixelImage::PixelImage(int w, int h, Rgba8 fill) : width(w), height(h) {
  assert(w >= 0 && h >= 0);
  // Widened before multiplying, so a large image does not overflow int.
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
    pixels[i + 3] = fill.a;
  }
}

Rgba8 PixelImage::At(int x, int y) const {
  assert(x >= 0 && x < width && y >= 0 && y < height);
  // In an image 10 pixels wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void PixelImage::Set(int x, int y, Rgba8 c) {
  assert(x >= 0 && x < width && y >= 0 && y < height);
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// Swaps rows from the outside inwards through a one-row buffer. With height 5 it swaps 0 with 4
// and 1 with 3, and row 2 stays; with height 0 the loop does not run.
void FlipRows(PixelImage& image) {
  const size_t stride = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> row(stride);
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = &image.pixels[top * stride];
    uint8_t* b = &image.pixels[bottom * stride];
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

namespace {

// Takes ownership of data, which must not be null and must hold w * h * 4 bytes: it is copied and
// then freed here.
std::optional<PixelImage> TakeStbPixels(stbi_uc* data, int w, int h) {
  PixelImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace

std::optional<PixelImage> LoadImageFile(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (data == nullptr) {
    log::Error("render: cannot load image '{0}': {1}", path, stbi_failure_reason());
    return std::nullopt;
  }
  return TakeStbPixels(data, w, h);
}

std::optional<PixelImage> DecodeImage(const uint8_t* bytes, size_t size) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (data == nullptr) {
    log::Error("render: cannot decode image: {0}", stbi_failure_reason());
    return std::nullopt;
  }
  return TakeStbPixels(data, w, h);
}

bool SavePng(const PixelImage& image, const std::string& path) {
  if (image.Empty()) {
    log::Error("render: cannot save an empty image to '{0}'", path);
    return false;
  }
  if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                     image.width * 4) == 0) {
    log::Error("render: cannot write PNG '{0}'", path);
    return false;
  }
  return true;
}

}  // namespace engine
