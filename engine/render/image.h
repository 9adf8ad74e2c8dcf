#pragma once
// CPU images: 8-bit RGBA pixels, loading and saving PNG files through stb.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// One RGBA8 pixel.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

/// An RGBA8 image. Rows are stored top to bottom (the order of PNG files); `AtFromBottom`
/// reads with y upwards, the way screen positions are given everywhere else.
struct PixelImage {
  int width = 0;
  int height = 0;
  /// width × height × 4 bytes, row 0 is the top row.
  std::vector<uint8_t> pixels;

  PixelImage() = default;
  /// A width × height image filled with `fill`.
  PixelImage(int w, int h, Rgba8 fill = {});

  bool Empty() const { return width <= 0 || height <= 0; }
  /// Pixel at column x, row y counted from the top. Both must be inside the image.
  Rgba8 At(int x, int y) const;
  /// Pixel at column x, row y counted from the bottom.
  Rgba8 AtFromBottom(int x, int y) const { return At(x, height - 1 - y); }
  void Set(int x, int y, Rgba8 c);
};

/// Reverses the row order in place (top-down ⇄ bottom-up).
void FlipRows(PixelImage& image);

/// Reads a PNG (or any format stb_image knows) as RGBA8. Logs "render: ..." and returns
/// nothing when the file is missing or unreadable.
std::optional<PixelImage> LoadImageFile(const std::string& path);

/// Decodes an image file held in memory. Logs and returns nothing on bad data.
std::optional<PixelImage> DecodeImage(const uint8_t* data, size_t size);

/// Writes the image as a PNG file. Logs "render: ..." and returns false on failure.
bool SavePng(const PixelImage& image, const std::string& path);

}  // namespace engine
