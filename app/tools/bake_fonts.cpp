// bake_fonts OUTDIR: bakes the game's fonts into OUTDIR in the font cache's format, so that a
// first start reads their atlases instead of baking them (font_cache::SetShippedDirectory).
// The build runs it; atlases of earlier font files are removed.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "engine/render/font.h"
#include "engine/render/font_cache.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: bake_fonts OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  engine::font_cache::SetDirectory(out);
  std::set<fs::path> written;
  for (const char* path : {engine::Font::kDefaultPath, engine::Font::kDefaultBoldPath}) {
    uint64_t key = 0;
    engine::BakedFont baked;
    if (!engine::font_cache::BakeFile(path, engine::FontOptions{}, key, baked) ||
        !engine::font_cache::Write(key, baked)) {
      std::fprintf(stderr, "bake_fonts: cannot bake '%s' into '%s'\n", path, out.c_str());
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "font-%016llx.bin", static_cast<unsigned long long>(key));
    written.insert(out / name);
  }
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(out, ec))
    if (entry.path().extension() == ".bin" && !written.contains(entry.path()))
      fs::remove(entry.path(), ec);
  return 0;
}
