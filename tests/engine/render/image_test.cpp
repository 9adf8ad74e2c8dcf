/*
 * Checks pixel images and the helpers around them: halving texels, row order, PNG saving and
 * loading, images drawn by formula, the icon registry and UTF-8 decoding. Expected values are
 * small enough to work out by hand and are mostly compared exactly. Failing calls are expected to
 * give an empty result or false together with a log line, which a LogCapture collects. The icon
 * registry is shared, so its test removes the entry it made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/render/font.h"
#include "engine/render/icons.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Only position 0 is tried, so the prefix must open the line; whatever follows it, such as a
// decoder's own reason, is left open.
bool HasLineStartingWith(const LogCapture& capture, const std::string& prefix) {
  for (const std::string& t : capture.Texts()) {
    if (t.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(ImageTest, HalvingAveragesBlocksAndRepeatsAnOddEdge) {
  struct Case {
    int width, height, channels;
    std::vector<uint8_t> above, below;
  };
  const Case cases[] = {
      // 2×2 to 1×1: the rounded mean of four texels.
      {2, 2, 1, {0, 255, 255, 255}, {191}},
      // 3×1 to 1×1: the first block only, the odd third column is dropped at this level.
      {3, 1, 1, {10, 20, 200}, {15}},
      // 1×3 to 1×1: a one-texel-wide image repeats its column.
      {1, 3, 1, {100, 50, 7}, {75}},
      // Two channels' worth of RGBA: each channel on its own.
      {2, 1, 4, {0, 10, 20, 255, 100, 110, 120, 255}, {50, 60, 70, 255}},
      // 4×2 to 2×1.
      {4, 2, 1, {0, 0, 8, 8, 4, 4, 8, 8}, {2, 8}},
  };
  // Each side is halved rounding down but stays at least 1. For 1×3 the result is (100 + 50) / 2 =
  // 75 and the third row plays no part; four texels summing to 765 give 191.25, stored as 191.
  // Comparing whole vectors checks the output size too.
  for (const Case& c : cases) {
    std::vector<uint8_t> below;
    HalveTexels(c.above, c.width, c.height, c.channels, below);
    EXPECT_EQ(below, c.below) << c.width << "x" << c.height << "x" << c.channels;
  }
}

TEST(ImageTest, RowsAreTopDownAndFlip) {
  PixelImage image(3, 2, {1, 2, 3, 4});
  image.Set(0, 0, {255, 0, 0, 255});  // top-left
  // Counted from the bottom, y = 1 in a height of 2 is stored row 2 - 1 - 1 = 0, the one just set.
  EXPECT_EQ(image.AtFromBottom(0, 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.AtFromBottom(0, 0), (Rgba8{1, 2, 3, 4}));
  FlipRows(image);
  EXPECT_EQ(image.At(0, 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.At(0, 0), (Rgba8{1, 2, 3, 4}));
}

TEST(ImageTest, PngRoundTripKeepsEveryByte) {
  PixelImage image(37, 21);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // With x up to 36 and y up to 20 no value leaves 0 to 255, so the casts lose nothing. Alpha
      // varies down to 199, which would show colours being changed by their alpha on the way.
      image.Set(x, y,
                {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11),
                 static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(255 - x - y)});
    }
  }
  const std::string path = ::testing::TempDir() + "/bh_image_roundtrip.png";
  ASSERT_TRUE(SavePng(image, path));
  const std::optional<PixelImage> back = LoadImageFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, image.width);
  EXPECT_EQ(back->height, image.height);
  EXPECT_EQ(back->pixels, image.pixels);
}

TEST(ImageTest, BadFilesLogAndReturnNothing) {
  LogCapture capture;
  EXPECT_FALSE(LoadImageFile("no/such/file.png").has_value());
  EXPECT_TRUE(HasLineStartingWith(capture, "render: cannot load image 'no/such/file.png'"));
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(DecodeImage(junk, sizeof(junk)).has_value());
  EXPECT_TRUE(HasLineStartingWith(capture, "render: cannot decode image"));
  EXPECT_FALSE(SavePng(PixelImage{}, "x.png"));
  EXPECT_TRUE(capture.Contains("render: cannot save an empty image to 'x.png'"));
}

TEST(ProceduralImageTest, CheckerStripesAndDisc) {
  const PixelImage checker = MakeCheckerImage(8, 2, {1, 0, 0}, {0, 0, 1});
  EXPECT_EQ(checker.At(0, 0), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(checker.At(7, 0), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(checker.At(7, 7), (Rgba8{255, 0, 0, 255}));

  const PixelImage stripes = MakeStripeImage(4, 64, 4, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.1f});
  const int period = 16;
  int dark = 0;
  for (int y = 0; y < 64; ++y) {
    EXPECT_EQ(stripes.At(0, y), stripes.At(3, y)) << "rows are uniform";
    if (y + period < 64) {
      EXPECT_EQ(stripes.At(0, y), stripes.At(0, y + period)) << "periodic";
    }
    if (stripes.At(0, y).r < 50) ++dark;
  }
  EXPECT_GT(dark, 16);
  EXPECT_LT(dark, 48);

  const PixelImage disc = MakeSoftDiscImage(32);
  EXPECT_EQ(disc.At(16, 16).a, 255);
  EXPECT_EQ(disc.At(0, 0).a, 0);

  // Row 2 has its centre 13.5 texels above the middle, inside a band 4 wide that ends at radius
  // 16; the corner is about 21.9 away, beyond it.
  const PixelImage ring = MakeCircleImage(32, 4);
  EXPECT_EQ(ring.At(16, 16).a, 0) << "hollow centre";
  EXPECT_EQ(ring.At(16, 2).a, 255) << "on the ring";
  EXPECT_EQ(ring.At(0, 0).a, 0) << "outside";
  EXPECT_EQ(MakeCircleImage(32).At(16, 16).a, 255) << "a disc is solid";
}

TEST(IconRegistryTest, RegisteredMakersAreFoundByExactNameAndReplaced) {
  auto red = [](int size) { return PixelImage(size, size, {255, 0, 0, 255}); };
  auto blue = [](int size) { return PixelImage(size, size, {0, 0, 255, 255}); };
  RegisterIcon("icon_test_gem", red);
  ASSERT_NE(FindIcon("icon_test_gem"), nullptr);
  EXPECT_EQ(FindIcon("icon_test_gem")(8).At(3, 3), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(FindIcon("icon_Test_gem"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(FindIcon("icon_test"), nullptr) << "no prefix match";
  const std::vector<std::string> names = IconNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "icon_test_gem"), names.end());

  RegisterIcon("icon_test_gem", blue);
  EXPECT_EQ(FindIcon("icon_test_gem")(8).At(0, 0), (Rgba8{0, 0, 255, 255})) << "replaced";
  // A null maker erases the entry, which also leaves the shared registry without this test's icon
  // for whatever runs next.
  RegisterIcon("icon_test_gem", nullptr);
  EXPECT_EQ(FindIcon("icon_test_gem"), nullptr) << "removed";
}

struct Utf8Case {
  std::string bytes;
  std::vector<uint32_t> codepoints;
};

TEST(Utf8Test, DecodesLatinSymbolsAndRejectsMalformed) {
  // C3 97 decodes as 3 × 64 + 23 = 215, or D7. Malformed input costs one byte per U+FFFD and
  // decoding resumes at the next byte, so ED A0 80 gives three of them and a stray 80 does not
  // swallow the x behind it.
  const Utf8Case cases[] = {
      {"A+", {'A', '+'}},
      {"\xC3\x97", {0xD7}},  // ×
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
      {"\xE2\x80\xA6", {0x2026}},  // …
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0xFFFD}},                          // cut short
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"\x80x", {0xFFFD, 'x'}},
  };
  for (const Utf8Case& c : cases) {
    std::vector<uint32_t> got;
    // The loop has no step of its own: DecodeUtf8 must move pos forward on bad input too, or this
    // would not end.
    for (size_t pos = 0; pos < c.bytes.size();)
      got.push_back(DecodeUtf8(c.bytes, pos));
    EXPECT_EQ(got, c.codepoints) << c.bytes;
  }
}

}  // namespace
}  // namespace engine
