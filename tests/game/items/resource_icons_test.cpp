// Resource icons: the shipped catalogue registers one readable icon per kind, a shape takes
// any colour and derives its shades, and a bad recipe draws nothing with one error line.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/log/log.h"
#include "engine/render/icons.h"
#include "game/items/resource_icons.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/items/resource_kind.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Color;
using engine::LogLevel;
using engine::PixelImage;
using engine::Rgba8;

// Channels run from 0 to 1. All fields stay 0 for an icon without opaque pixels.
struct MeanColour {
  double area = 0;  // opaque share of the icon
  float r = 0, g = 0, b = 0;
};

// Corners must be clear; the mean colour of the opaque pixels.
MeanColour Measure(const PixelImage& icon) {
  // The width serves for both axes, so the icon must be square.
  const int size = icon.width;
  for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
    EXPECT_EQ(icon.At(x, y).a, 0) << "corner " << x << "," << y;
  int opaque = 0;
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgba8 p = icon.At(x, y);
      // Skips soft edge pixels as well as clear ones, so blended edges do not shift the mean
      // colour.
      if (p.a < 250) continue;
      ++opaque;
      r += p.r, g += p.g, b += p.b;
    }
  }
  // Avoids dividing by zero; the area of 0 then fails the callers' lower bound.
  if (opaque == 0) return {};
  // Folds the 0 to 255 channel range into the divisor: 100 pixels with red 255 sum to 25500, and
  // 25500 / (100 × 255) gives 1.
  const double n = opaque * 255.0;
  return {static_cast<double>(opaque) / (size * size), static_cast<float>(r / n),
          static_cast<float>(g / n), static_cast<float>(b / n)};
}

// What a shipped kind's icon must look like: mostly its own colour family.
struct IconCase {
  std::string name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  bool (*looksRight)(float r, float g, float b);
};

// Lets the test framework print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const IconCase& c) {
  return os << c.name;
}

// The world fixture is already a test class, so only the parameter interface is mixed in.
class ShippedIconTest : public testkit::WorldTest,
                        public ::testing::WithParamInterface<IconCase> {};

TEST_P(ShippedIconTest, CatalogueRegistersAReadableIconInItsColour) {
  const IconCase& c = GetParam();
  // Clears the entry first, so an icon left by an earlier test in the same process cannot satisfy
  // the lookup below.
  engine::RegisterIcon("icon_" + c.name, nullptr);
  const auto* catalogue = engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  ASSERT_NE(catalogue, nullptr);
  const ResourceItem* item = catalogue->GetItemTemplate(c.name);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->resourceIcon, "icon_" + c.name);
  const engine::IconMaker make = engine::FindIcon(item->resourceIcon);
  ASSERT_TRUE(make) << "registered when the catalogue loaded";
  const PixelImage icon = make(64);
  ASSERT_EQ(icon.width, 64);
  ASSERT_EQ(icon.height, 64);
  const MeanColour m = Measure(icon);
  // At 64 × 64 the icon has 4096 pixels, so between 820 and 3276 of them must be opaque.
  EXPECT_GT(m.area, 0.2) << "the shape fills a fair part of the icon";
  EXPECT_LT(m.area, 0.8) << "the shape leaves a margin";
  EXPECT_TRUE(c.looksRight(m.r, m.g, m.b)) << "mean colour " << m.r << " " << m.g << " " << m.b;
  EXPECT_TRUE(log().Lines().empty()) << ::testing::PrintToString(log().Texts());
}

// The ranges also keep kinds apart: log needs red below 0.75 and woodPlank above it, so no icon
// can pass as both.
INSTANTIATE_TEST_SUITE_P(
    Resources, ShippedIconTest,
    ::testing::Values(
        IconCase{"brick", [](float r, float g, float b) { return r > g + 0.2f && g > b; }},
        IconCase{"stone",
                 [](float r, float g, float b) {
                   // Nearly equal channels mean grey, and the floor on red rules out a black
                   // shape. A mean of 0.50, 0.48, 0.45 passes.
                   return std::abs(r - g) < 0.05f && std::abs(g - b) < 0.06f && r > 0.4f;
                 }},
        IconCase{"log",
                 [](float r, float g, float b) { return r > g + 0.1f && g > b && r < 0.75f; }},
        IconCase{"woodPlank",
                 [](float r, float g, float b) { return r > 0.75f && g > 0.6f && r > b + 0.2f; }},
        IconCase{"cash", [](float r, float g, float b) { return g > r + 0.15f && g > b + 0.15f; }}),
    [](const auto& info) { return info.param.name; });

TEST(ResourceIconTest, EveryShapeDrawsInAnyColourFromOneColour) {
  const Color gold{0.90f, 0.70f, 0.15f};
  for (std::string_view shape : ResourceIconShapes()) {
    // A pointer with a length of 1 passes just the main colour, so every further shade has to be
    // derived.
    const std::vector<Color> palette = ResourceIconPalette(shape, {&gold, 1});
    ASSERT_EQ(static_cast<int>(palette.size()), ResourceIconColorCount(shape)) << shape;
    EXPECT_EQ(palette[0], gold) << shape;
    const MeanColour m = Measure(MakeResourceIcon(shape, {&gold, 1}, 48));
    EXPECT_GT(m.area, 0.2) << shape;
    // Gold itself has gaps of 0.75 and 0.55 over blue. The lower limits leave room for darker and
    // lighter shades in the mean.
    EXPECT_TRUE(m.r > m.b + 0.2f && m.g > m.b + 0.1f)
        << shape << " stays gold: " << m.r << " " << m.g << " " << m.b;
  }
}

TEST(ResourceIconTest, GivenShadesAreKeptAndTheRestDerived) {
  // Two colours for a shape that uses three: the second must be kept as given and the third
  // derived from the first.
  const std::vector<Color> two = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.1f}};
  const std::vector<Color> palette = ResourceIconPalette("bricks", two);
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_EQ(palette[1], two[1]) << "a given shade wins";
  EXPECT_LT(palette[2].r, two[0].r) << "the outline is darker than the kind's colour";
  const PixelImage given = MakeResourceIcon("bricks", two, 32);
  // Same main colour but without the second shade, so a pixel that differs can only come from that
  // shade.
  const PixelImage derived = MakeResourceIcon("bricks", {two.data(), 1}, 32);
  int differ = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      differ += given.At(x, y) == derived.At(x, y) ? 0 : 1;
  EXPECT_GT(differ, 0) << "the given shade is drawn";
}

TEST(ResourceIconTest, UnknownShapeOrNoColourLogsAndGivesNothing) {
  // Must exist before the calls below, as it collects the lines they log.
  engine::LogCapture capture;
  const Color grey{0.5f, 0.5f, 0.5f};
  // Shape names are matched by exact case, so the capital B makes this one unknown.
  EXPECT_TRUE(MakeResourceIcon("Bricks", {&grey, 1}, 32).Empty());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "items: no icon shape 'Bricks'"));
  EXPECT_TRUE(MakeResourceIcon("bricks", {}, 32).Empty());
  EXPECT_EQ(ResourceIconColorCount("Bricks"), 0);
  EXPECT_TRUE(ResourceIconPalette("bricks", {}).empty());
}

}  // namespace
