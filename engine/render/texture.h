#pragma once
// GPU textures (RGBA8) and a few procedural images. Texture coordinates put v = 0 at the
// image's bottom row and u = 0 at its left column, so a quad's bottom-left corner with uv
// (0, 0) shows the image's bottom-left pixel.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_object.h"
#include "engine/render/image.h"

namespace engine {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Repeat, Clamp };

struct TextureOptions {
  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Repeat;
  /// Builds mipmaps and samples them when minified (linear filter only).
  bool mipmaps = true;
};

/// Owns one GL texture. Move-only; valid only while the GraphicsContext lives.
class Texture {
 public:
  Texture() = default;
  /// Uploads a non-empty image. Needs a current context.
  static Texture FromImage(const PixelImage& image, const TextureOptions& options = {});
  /// Loads an image file. Logs "render: ..." and returns nothing when it cannot be read.
  static std::optional<Texture> Load(const std::string& path, const TextureOptions& options = {});
  /// Single-channel texture that samples as (1, 1, 1, value): glyph atlases and masks. Rows of
  /// `values` run from v = 0 upwards.
  static Texture FromAlpha(int width, int height, const uint8_t* values,
                           const TextureOptions& options = {});

  /// Replaces the pixels with an image of the same size.
  void Update(const PixelImage& image);

  int Width() const { return width_; }
  int Height() const { return height_; }
  GLuint Id() const { return name_.Id(); }
  explicit operator bool() const { return static_cast<bool>(name_); }

 private:
  void ApplyOptions(const TextureOptions& options);

  gl::TextureName name_;
  int width_ = 0;
  int height_ = 0;
  bool mipmaps_ = false;
};

/// Checkerboard of `cells` × `cells` squares alternating two colours, size × size pixels.
PixelImage MakeCheckerImage(int size, int cells, Color a, Color b);

/// Tread pattern for tracks and belts: `stripes` bars across the v direction (rows), each a dark
/// bar with a lighter edge on a base colour, so scrolling the v offset moves the treads.
PixelImage MakeStripeImage(int width, int height, int stripes, Color base, Color stripe);

/// White disc with a soft edge fading to transparent: the default particle sprite.
PixelImage MakeSoftDiscImage(int size);

/// White anti-aliased circle filling the image: a disc when ringWidth is 0, else a ring that
/// many pixels wide. Tinted and radially filled, it makes progress circles.
PixelImage MakeCircleImage(int size, float ringWidth = 0.0f);

/// Converts a 0..1 colour to bytes.
Rgba8 ToRgba8(const Color& c);
/// One mip level down: each texel of `below` ((width/2) × (height/2), at least 1 × 1) is the
/// rounded mean of a 2×2 block of `above` (`channels` bytes a texel). Sizes round down as GL's
/// do, so an odd side's last texel is left out; a side one texel long repeats it.
void HalveTexels(std::span<const uint8_t> above, int width, int height, int channels,
                 std::vector<uint8_t>& below);

}  // namespace engine
