/*
 * Draws the resource icons and judges them by measured coverage and mean colour, not against
 * stored pictures. The parameterised test averages the nearly opaque pixels and hands the result
 * to the colour rule carried by each case. The plain tests cover a name without an icon and the
 * way from a registered sprite name to the same drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "engine/log/log.h"
#include "engine/render/icons.h"
#include "game/items/resource_icons.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PixelImage;
using engine::Rgba8;

// What a resource icon must look like: mostly its own colour family, clear corners.
struct IconCase {
  std::string name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. The arguments
  // are channel means from 0 to 1.
  bool (*looksRight)(float r, float g, float b);
};

// Lets the test framework print a failing case by its name.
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
      // Fainter pixels count towards neither area nor colour, so soft edges cannot shift the mean.
      if (p.a < 250) continue;
      ++opaque;
      r += p.r;
      g += p.g;
      b += p.b;
    }
  }
  // Of 64 × 64 = 4096 pixels, between 820 and 3276 must be opaque to meet both limits.
  const double area = static_cast<double>(opaque) / (size * size);
  EXPECT_GT(area, 0.2) << "the shape fills a fair part of the icon";
  EXPECT_LT(area, 0.8) << "the shape leaves a margin";
  // Divides by the pixel count and by 255 at once, which turns the sums into means from 0 to 1.
  r /= opaque * 255.0;
  g /= opaque * 255.0;
  b /= opaque * 255.0;
  EXPECT_TRUE(c.looksRight(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)))
      << "mean colour " << r << " " << g << " " << b;
}

// The last argument names each test after its resource, so case names must be unique and fit for a
// test name. The limit of 0.75 on red keeps log and woodPlank apart.
INSTANTIATE_TEST_SUITE_P(
    Resources, ResourceIconTest,
    ::testing::Values(
        IconCase{"brick", [](float r, float g, float b) { return r > g + 0.2f && g > b; }},
        IconCase{"stone",
                 [](float r, float g, float b) {
                   // Grey means nearly equal channels: 0.50, 0.52, 0.55 passes with differences of
                   // 0.02 and 0.03.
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
  // Differs from a known name only in its capital letter, so the lookup must respect case.
  EXPECT_TRUE(MakeResourceIcon("Brick", 32).Empty());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "items: no icon for resource 'Brick'"));
}

TEST(ResourceIconTest, EveryResourceIconIsRegisteredAsItsSprite) {
  for (std::string_view name : kResourceIconNames) {
    const engine::IconMaker make = engine::FindIcon("icon_" + std::string(name));
    ASSERT_NE(make, nullptr) << name;
    const PixelImage drawn = make(32);
    const PixelImage direct = MakeResourceIcon(name, 32);
    ASSERT_EQ(drawn.width, 32) << name;
    EXPECT_EQ(drawn.At(16, 16), direct.At(16, 16)) << name << " draws its own picture";
  }
}

}  // namespace
