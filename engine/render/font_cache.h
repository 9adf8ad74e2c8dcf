#pragma once
// Baked font atlases kept on disk between runs, so a start-up pays for the distance fields only
// once per font file and bake options. The app names the folder (a per-user cache); without
// one nothing is stored. A second, read-only folder holds atlases baked when the game was built
// (the build runs BakeFile over the fonts it ships with), so that a first start reads them too;
// it is looked in first, and a font found there is not copied into the cache. A file that is
// missing, short, from another build or for other options is ignored and baked again; writes go
// through a temporary file and a rename, so a killed process never leaves half a file.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/render/font.h"

namespace engine {

/// What baking a font produces, before it is uploaded.
struct BakedFont {
  float ascent = 0, descent = 0, lineHeight = 0;  // per pixel of size
  std::vector<Font::Glyph> glyphs;
  std::vector<float> kerning;
  int atlasWidth = 0, atlasHeight = 0;
  std::vector<uint8_t> atlas;  // atlasWidth × atlasHeight, rows top first
};

namespace font_cache {

/// The folder baked fonts are kept in; empty (the default) keeps none.
void SetDirectory(std::filesystem::path directory);
const std::filesystem::path& Directory();

/// The folder of atlases baked at build time; empty (the default) has none.
void SetShippedDirectory(std::filesystem::path directory);

/// A key for a font file's bytes baked with `options`.
uint64_t KeyOf(std::span<const unsigned char> fontFile, const FontOptions& options);
/// Reads the baked font stored under `key`, from the shipped folder, else the cache folder;
/// false when neither has one that fits.
bool Read(uint64_t key, BakedFont& out);
/// Stores `font` under `key` in the cache folder; false when it cannot, which is logged once
/// and otherwise harmless.
bool Write(uint64_t key, const BakedFont& font);

/// Reads the TrueType file at `path` and bakes it as Font::Load does, with no GL context;
/// `key` is its KeyOf. False after a "render: ..." line when the file is missing or no font.
bool BakeFile(const std::string& path, const FontOptions& options, uint64_t& key, BakedFont& out);

}  // namespace font_cache
}  // namespace engine
