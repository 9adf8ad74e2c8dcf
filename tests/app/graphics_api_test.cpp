// The playable scene drawn through desktop OpenGL and through OpenGL ES gives the same picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/options.h"
#include "app/runner.h"
#include "engine/log/log.h"
#include "engine/render/image.h"
#include "tests/support/drawn_run.h"

namespace {

// Plays one fixed script through the whole game on the given api and reads back the screenshot;
// nullopt when the run fails. Script, seed and size are the same for both calls, so only the api
// and the file names differ.
std::optional<engine::PixelImage> Shot(engine::GraphicsApi api, const std::string& name) {
  const std::string script = testkit::ProcessTempFile("api_input.txt");
  // The temporary stream closes at the end of this statement, so the script is on disk before
  // RunGame reads it.
  std::ofstream(script) << "screen 360 640\nframes 5\nkey G\nframes 30\ndown 180 320\n"
                           "frames 40 move 180 360\nup\n";
  AppOptions o;
  o.api = api;
  o.frames = 90;
  o.width = 360;
  o.height = 640;
  o.seed = 3;
  o.inputFile = script;
  o.savePath = testkit::ProcessTempFile("api_" + name + ".db");
  o.screenshot = testkit::ProcessTempFile("api_" + name + ".png");
  // A save left at this path by an earlier run could start the two pictures from different
  // progress.
  std::filesystem::remove(o.savePath);
  engine::LogCapture log;
  if (RunGame(o) != 0) return std::nullopt;
  testkit::ExpectNoErrorLines(log);
  return engine::LoadImageFile(o.screenshot);
}

TEST(GraphicsApi, DesktopAndEsDrawTheSamePicture) {
  const std::optional<engine::PixelImage> gl = Shot(engine::GraphicsApi::Gl33, "gl");
  const std::optional<engine::PixelImage> es = Shot(engine::GraphicsApi::Es30, "es");
  ASSERT_TRUE(gl && es) << "both contexts draw offscreen";
  ASSERT_EQ(gl->width, es->width);
  ASSERT_EQ(gl->height, es->height);
  int differing = 0;
  for (int y = 0; y < gl->height; ++y) {
    for (int x = 0; x < gl->width; ++x) {
      const engine::Rgba8 a = gl->AtFromBottom(x, y), b = es->AtFromBottom(x, y);
      // Largest difference over red, green and blue; alpha is not compared.
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (d > 8) ++differing;
    }
  }
  // 360 * 640 / 200 = 1152, so up to 1151 pixels may be off by more than 8.
  EXPECT_LT(differing, gl->width * gl->height / 200) << differing << " pixels differ";
}

}  // namespace
