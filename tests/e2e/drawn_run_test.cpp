// Drawn runs of the real start-up, offscreen: the autopilot plays a fresh save far enough to
// harvest and deliver to the first site while every frame is drawn, and the run's log holds no
// error line. Headless runs never lay out or draw the UI, so only a drawn run sees what the
// renderer and the UI pass report (an object inside a canvas without a RectTransform, a
// missing texture or program).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/runner.h"
#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "tests/engine/storage/temp_dir.h"
#include "tests/support/drawn_run.h"

namespace {

namespace fs = std::filesystem;

// Long enough for the first delivery (the workshop completes after about half a minute): its
// items fly into the order panel's elements.
constexpr int kSeconds = 40;

TEST(DrawnRun, TheAutopilotsFirstDeliveryDrawsWithoutAnErrorLine) {
  const engine::testing::TempDir dir;  // its own folder: other checkouts may run this at once
  AppOptions o;
  o.api = engine::GraphicsApi::Gl33;
  o.autopilot = true;
  o.frames = kSeconds * 60;
  o.width = 360;
  o.height = 640;
  o.seed = 11;
  o.savePath = (dir / "save.db").string();
  o.screenshot = (dir / "run.png").string();
  engine::LogCapture log;
  ASSERT_EQ(RunGame(o), 0);
  EXPECT_TRUE(fs::exists(o.screenshot)) << "the run drew";
  {
    // The run got as far as meant: the workshop's logs were delivered into its panel.
    auto save =
        engine::KeyValueStore::OpenFile(o.savePath, engine::KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(save->GetInt("workshop_isCompleted"), 1);
  }
  testkit::ExpectNoErrorLines(log);
}

}  // namespace
