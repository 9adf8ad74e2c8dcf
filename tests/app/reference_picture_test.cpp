// The playable scene, driven to the forest's edge from a first start, draws the picture kept in
// tests/app/reference (trees and logs drawn instanced, shadows, the HUD's text and icons), within
// a tolerance for the software renderer's rounding on other processors. A picture that changed
// on purpose is kept as the new reference with BH_UPDATE_REFERENCE=1 (the comparison then runs
// against it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/runner.h"
#include "engine/log/log.h"
#include "engine/render/image.h"
#include "tests/support/drawn_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 360, kHeight = 640;
// A pixel differs when a channel is off by more than this; a few may (edges of moving objects
// rounded one way or the other), a missing shadow, model or line of text is many more.
constexpr int kChannelTolerance = 16;
constexpr double kMostDiffering = 0.002;

std::string TempFile(const std::string& name) {
  return testkit::ProcessTempFile("reference_" + name);
}

fs::path ReferencePath() {
  const char* assets = std::getenv("BH_ASSETS");
  const fs::path root = assets ? fs::path(assets).parent_path() : fs::current_path();
  return root / "tests/app/reference/playable_forest_360x640.png";
}

std::optional<engine::PixelImage> DrawForest(const std::string& picture) {
  const std::string script = TempFile("input.txt");
  // Tap the start panel away, then the drags that take the vehicle north-west to the trees.
  std::ofstream(script) << "screen 360 640\nframes 10\ndown 180 320\nup\nframes 20\n"
                           "down 180 320\nframes 150 move 150 360\nup\n"
                           "down 180 320\nframes 40 move 154 304\nup\n"
                           "down 180 320\nframes 24 move 171 332\nup\nframes 90\n";
  AppOptions o;
  o.api = engine::GraphicsApi::Gl33;
  o.scene = "playable";
  o.frames = 342;
  o.width = kWidth;
  o.height = kHeight;
  o.seed = 3;
  o.inputFile = script;
  o.savePath = TempFile("save.db");
  o.screenshot = picture;
  fs::remove(o.savePath);
  // A drawn run fails on any error line in its log.
  engine::LogCapture log;
  if (RunGame(o) != 0) return std::nullopt;
  testkit::ExpectNoErrorLines(log);
  return engine::LoadImageFile(picture);
}

TEST(ReferencePicture, ThePlayableSceneLooksAsKept) {
  const std::string picture = TempFile("drawn.png");
  const std::optional<engine::PixelImage> drawn = DrawForest(picture);
  ASSERT_TRUE(drawn) << "the scene draws offscreen";
  const fs::path reference = ReferencePath();
  // Keeping a new reference still runs the comparison below, against the picture just kept.
  if (std::getenv("BH_UPDATE_REFERENCE"))
    fs::copy_file(picture, reference, fs::copy_options::overwrite_existing);
  const std::optional<engine::PixelImage> kept = engine::LoadImageFile(reference.string());
  ASSERT_TRUE(kept) << "no reference picture at " << reference;
  ASSERT_EQ(drawn->width, kept->width);
  ASSERT_EQ(drawn->height, kept->height);

  engine::PixelImage diff(drawn->width, drawn->height, {0, 0, 0, 255});
  int differing = 0;
  for (int y = 0; y < drawn->height; ++y) {
    for (int x = 0; x < drawn->width; ++x) {
      const engine::Rgba8 a = drawn->AtFromBottom(x, y), b = kept->AtFromBottom(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (d <= kChannelTolerance) continue;
      ++differing;
      diff.Set(x, diff.height - 1 - y, {255, 0, 255, 255});
    }
  }
  const std::string diffPath = TempFile("diff.png");
  if (differing > 0) engine::SavePng(diff, diffPath);
  EXPECT_LE(differing, kMostDiffering * drawn->width * drawn->height)
      << differing << " pixels differ; drawn: " << picture << ", where: " << diffPath;
}

}  // namespace
