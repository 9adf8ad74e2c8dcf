// Where the asset folder is looked for: from the executable's own place, so that the game runs
// from any working folder, in a build tree and installed under a prefix.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_paths.h"

namespace {

namespace fs = std::filesystem;

// The first candidate that is a folder, as FindAssetRoot picks it.
std::optional<fs::path> FirstFolder(const std::vector<fs::path>& candidates) {
  for (const fs::path& c : candidates)
    if (fs::is_directory(c)) return c;
  return std::nullopt;
}

TEST(AssetRoot, FoundFromTheExecutablesPlace) {
  const char* env = std::getenv("BH_ASSETS");
  const std::string savedEnv = env ? env : "";
  unsetenv("BH_ASSETS");
  const fs::path dir = fs::path(::testing::TempDir()) / "bh_asset_root";
  fs::remove_all(dir);
  struct Case {
    const char* name;
    fs::path exe;
    fs::path assets;  // made before looking; empty: none
  };
  const Case cases[] = {
      {"shipped beside the executable", dir / "a/brickhaul", dir / "a/assets"},
      {"installed under a prefix", dir / "usr/bin/brickhaul", dir / "usr/share/brickhaul/assets"},
      {"a build tree in a checkout", dir / "src/build/release/app/brickhaul", dir / "src/assets"},
  };
  for (const Case& c : cases) {
    fs::create_directories(c.exe.parent_path());
    fs::create_directories(c.assets);
    const std::optional<fs::path> found = FirstFolder(engine::AssetRootCandidates(c.exe));
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(fs::canonical(*found), fs::canonical(c.assets)) << c.name;
  }
  // Nothing near the executable: the working folder's "assets" is the last place looked in.
  const std::vector<fs::path> far = engine::AssetRootCandidates(dir / "x/y/z/w/brickhaul");
  ASSERT_FALSE(far.empty());
  EXPECT_EQ(far.back(), fs::path("assets"));
  EXPECT_EQ(far.front(), dir / "x/y/z/w/assets");

  // BH_ASSETS, when set, is the only place.
  setenv("BH_ASSETS", (dir / "mine").c_str(), 1);
  EXPECT_EQ(engine::AssetRootCandidates(dir / "a/brickhaul"), std::vector<fs::path>{dir / "mine"});
  std::string looked;
  EXPECT_FALSE(engine::FindAssetRoot(&looked));
  EXPECT_EQ(looked, (dir / "mine").string());
  if (env)
    setenv("BH_ASSETS", savedEnv.c_str(), 1);
  else
    unsetenv("BH_ASSETS");
  fs::remove_all(dir);
}

// The test executable itself (in the build tree) finds the checkout's assets without BH_ASSETS,
// whatever the working folder.
TEST(AssetRoot, TheRunningExecutableFindsItsAssetsFromAnotherFolder) {
  const char* env = std::getenv("BH_ASSETS");
  const std::string savedEnv = env ? env : "";
  unsetenv("BH_ASSETS");
  const fs::path before = fs::current_path();
  fs::current_path(fs::temp_directory_path());
  const std::optional<fs::path> root = engine::FindAssetRoot();
  fs::current_path(before);
  if (env) setenv("BH_ASSETS", savedEnv.c_str(), 1);
  ASSERT_TRUE(root);
  EXPECT_TRUE(fs::is_regular_file(*root / "scenes" / "startup.json")) << root->string();
}

}  // namespace
