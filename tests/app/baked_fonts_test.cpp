// The build bakes the atlases of the fonts the game draws with, so a first start bakes none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/font_cache.h"

#ifdef BH_BAKED_FONTS
TEST(BakedFonts, TheBuildShipsTheAtlasOfEveryFontTheUiLoads) {
  engine::font_cache::SetShippedDirectory(BH_BAKED_FONTS);
  for (const char* path : {engine::Font::kDefaultPath, engine::Font::kDefaultBoldPath}) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << path;
    // The key the UI's Font::Load asks for (the UI bakes with the default options).
    const uint64_t key = engine::font_cache::KeyOf(bytes, engine::FontOptions{});
    engine::BakedFont baked;
    EXPECT_TRUE(engine::font_cache::Read(key, baked))
        << path << " is not baked in " << BH_BAKED_FONTS;
    EXPECT_GT(baked.atlasHeight, 0);
  }
  engine::font_cache::SetShippedDirectory({});
}
#endif
