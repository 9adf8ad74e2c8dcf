/*
 * Keeps baked fonts as raw binary files, one per key, and reads them back. KeyOf hashes the font's
 * bytes and bake options; that key forms the file name and is repeated in the header, where
 * reading checks it. Reading and writing share one layout, a Header followed by glyphs, kerning
 * and atlas, so a change on one side must be matched on the other. Two process-wide folder paths
 * decide where files are looked for and written.
 */
#include "engine/render/font_cache.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/log/log.h"

namespace engine::font_cache {

namespace {

// All eight bytes are compared on reading. Change them whenever the layout or meaning of the data
// changes, since the size checks alone would accept an old file whose sizes still match.
constexpr char kMagic[8] = {'B', 'H', 'F', 'O', 'N', 'T', '1', '\0'};

struct Header {
  char magic[8];
  uint64_t key;
  uint32_t glyphSize;  // sizeof(Font::Glyph) of the build that wrote it
  uint32_t glyphCount, kerningCount;
  int32_t atlasWidth, atlasHeight;
  float ascent, descent, lineHeight;
};

std::filesystem::path& DirectoryRef() {
  static std::filesystem::path directory;
  return directory;
}

std::filesystem::path& ShippedRef() {
  static std::filesystem::path directory;
  return directory;
}

std::filesystem::path FileFor(const std::filesystem::path& directory, uint64_t key) {
  return directory / fmt::format("font-{0:016x}.bin", key);
}

// Takes the running hash as input so calls can be chained over several blocks; a size of 0 returns
// it unchanged.
uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

template <class T>
bool ReadArray(std::ifstream& in, std::vector<T>& out, size_t count) {
  out.resize(count);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
  return static_cast<bool>(in);
}

template <class T>
void WriteArray(std::ofstream& out, const std::vector<T>& values) {
  out.write(reinterpret_cast<const char*>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(T)));
}

}  // namespace

void SetDirectory(std::filesystem::path directory) {
  DirectoryRef() = std::move(directory);
}

const std::filesystem::path& Directory() {
  return DirectoryRef();
}

void SetShippedDirectory(std::filesystem::path directory) {
  ShippedRef() = std::move(directory);
}

uint64_t KeyOf(std::span<const unsigned char> fontFile, const FontOptions& options) {
  uint64_t hash = 0xcbf29ce484222325ull;
  hash = Fnv1a(hash, fontFile.data(), fontFile.size());
  // The options are hashed field by field. A new FontOptions member that alters the bake must be
  // added here, or fonts baked with different values would share one file.
  hash = Fnv1a(hash, &options.bakeSize, sizeof options.bakeSize);
  hash = Fnv1a(hash, &options.sdfPadding, sizeof options.sdfPadding);
  return hash;
}

namespace {

bool ReadFrom(const std::filesystem::path& directory, uint64_t key, BakedFont& out) {
  if (directory.empty()) return false;
  std::ifstream in(FileFor(directory, key), std::ios::binary);
  if (!in) return false;
  Header h{};
  in.read(reinterpret_cast<char*>(&h), sizeof h);
  // Bounds keep a damaged file from asking for absurd allocations.
  if (!in || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key ||
      h.glyphSize != sizeof(Font::Glyph) || h.glyphCount > 4096 || h.kerningCount > 65536 ||
      h.atlasWidth <= 0 || h.atlasWidth > 4096 || h.atlasHeight <= 0 || h.atlasHeight > 4096) {
    return false;
  }
  BakedFont font;
  font.ascent = h.ascent;
  font.descent = h.descent;
  font.lineHeight = h.lineHeight;
  font.atlasWidth = h.atlasWidth;
  font.atlasHeight = h.atlasHeight;
  // Same order as in Write; the chain stops at the first array that is cut short. At the limits
  // the atlas takes 4096 × 4096 bytes, 16 MiB.
  if (!ReadArray(in, font.glyphs, h.glyphCount) || !ReadArray(in, font.kerning, h.kerningCount) ||
      !ReadArray(in, font.atlas, static_cast<size_t>(h.atlasWidth) * h.atlasHeight)) {
    return false;
  }
  // Only a complete font reaches the caller; every failure above leaves `out` as it was.
  out = std::move(font);
  return true;
}

}  // namespace

bool Read(uint64_t key, BakedFont& out) {
  return ReadFrom(ShippedRef(), key, out) || ReadFrom(DirectoryRef(), key, out);
}

bool Write(uint64_t key, const BakedFont& font) {
  if (DirectoryRef().empty()) return false;
  static bool reported = false;
  std::error_code ec;
  std::filesystem::create_directories(DirectoryRef(), ec);
  const std::filesystem::path file = FileFor(DirectoryRef(), key);
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    // The enclosing block closes the stream before the file is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.glyphSize = sizeof(Font::Glyph);
    h.glyphCount = static_cast<uint32_t>(font.glyphs.size());
    h.kerningCount = static_cast<uint32_t>(font.kerning.size());
    h.atlasWidth = font.atlasWidth;
    h.atlasHeight = font.atlasHeight;
    h.ascent = font.ascent;
    h.descent = font.descent;
    h.lineHeight = font.lineHeight;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    WriteArray(out, font.glyphs);
    WriteArray(out, font.kerning);
    WriteArray(out, font.atlas);
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // This overwrites ec, which no longer matters: the branch returns false either way.
    std::filesystem::remove(temporary, ec);
    if (!reported)
      log::Warning("render: cannot keep baked fonts in '{0}'", DirectoryRef().string());
    reported = true;
    return false;
  }
  return true;
}

}  // namespace engine::font_cache
