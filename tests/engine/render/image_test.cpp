#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/log/log.h"
#include "engine/render/font.h"
#include "engine/render/icons.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

bool HasLineStartingWith(const LogCapture& capture, const std::string& prefix) {
  for (const std::string& t : capture.Texts()) {
    if (t.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(ImageTest, RowsAreTopDownAndFlip) {
  PixelImage image(3, 2, {1, 2, 3, 4});
  image.Set(0, 0, {255, 0, 0, 255});  // top-left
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

  const PixelImage ring = MakeCircleImage(32, 4);
  EXPECT_EQ(ring.At(16, 16).a, 0) << "hollow centre";
  EXPECT_EQ(ring.At(16, 2).a, 255) << "on the ring";
  EXPECT_EQ(ring.At(0, 0).a, 0) << "outside";
  EXPECT_EQ(MakeCircleImage(32).At(16, 16).a, 255) << "a disc is solid";
}

// What a resource icon must look like: mostly its own colour family, clear corners.
struct IconCase {
  std::string name;
  bool (*looksRight)(float r, float g, float b);
};

std::ostream& operator<<(std::ostream& os, const IconCase& c) {
  return os << c.name;
}

class ResourceIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(ResourceIconTest, ReadableShapeInItsColour) {
  const IconCase& c = GetParam();
  const int size = 64;
  const PixelImage icon = MakeResourceIcon(c.name, size);
  ASSERT_EQ(icon.width, size);
  ASSERT_EQ(icon.height, size);
  for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
    EXPECT_EQ(icon.At(x, y).a, 0) << "corner " << x << "," << y;
  }
  int opaque = 0;
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgba8 p = icon.At(x, y);
      if (p.a < 250) continue;
      ++opaque;
      r += p.r;
      g += p.g;
      b += p.b;
    }
  }
  const double area = static_cast<double>(opaque) / (size * size);
  EXPECT_GT(area, 0.2) << "the shape fills a fair part of the icon";
  EXPECT_LT(area, 0.8) << "the shape leaves a margin";
  r /= opaque * 255.0;
  g /= opaque * 255.0;
  b /= opaque * 255.0;
  EXPECT_TRUE(c.looksRight(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)))
      << "mean colour " << r << " " << g << " " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Resources, ResourceIconTest,
    ::testing::Values(
        IconCase{"brick", [](float r, float g, float b) { return r > g + 0.2f && g > b; }},
        IconCase{"stone",
                 [](float r, float g, float b) {
                   return std::abs(r - g) < 0.05f && std::abs(g - b) < 0.06f && r > 0.4f;
                 }},
        IconCase{"log",
                 [](float r, float g, float b) { return r > g + 0.1f && g > b && r < 0.75f; }},
        IconCase{"woodPlank",
                 [](float r, float g, float b) { return r > 0.75f && g > 0.6f && r > b + 0.2f; }},
        IconCase{"cash", [](float r, float g, float b) { return g > r + 0.15f && g > b + 0.15f; }}),
    [](const auto& info) { return info.param.name; });

TEST(ResourceIconTest, UnknownNameLogsAndGivesNothing) {
  LogCapture capture;
  EXPECT_TRUE(MakeResourceIcon("Brick", 32).Empty());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "render: no icon for resource 'Brick'"));
}

struct Utf8Case {
  std::string bytes;
  std::vector<uint32_t> codepoints;
};

TEST(Utf8Test, DecodesLatinSymbolsAndRejectsMalformed) {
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
    for (size_t pos = 0; pos < c.bytes.size();)
      got.push_back(DecodeUtf8(c.bytes, pos));
    EXPECT_EQ(got, c.codepoints) << c.bytes;
  }
}

}  // namespace
}  // namespace engine
