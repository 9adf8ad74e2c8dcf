/*
 * Tests how command lines become options and what a run does with them. One table pins the exact
 * message for each refused line; the other tests cover accepted bounds, the exit code for a bad
 * script, and the autopilot and recording options. Every test gets its own scratch folder with a
 * valid script, and TearDown drops the current store and analytics before deleting it.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/log/log.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder holding a valid script, removed at the end.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests running at the same time do not
    // share files.
    dir = fs::temp_directory_path() /
          ("bh_options_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    script = (dir / "drive.txt").string();
    // The temporary stream closes here, so the script is complete on disk before a test uses it.
    std::ofstream(script) << "down 1 2\nup\n";
  }
  void TearDown() override {
    // A run opened its save and analytics files here.
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
    // Comes after the resets, because some systems refuse to delete files that are still open.
    fs::remove_all(dir);
  }

  fs::path dir;
  std::string script;
};

TEST_F(OptionsTest, RefusedCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string folder = dir.string();
  // The numbers probe different failures. 4294967296 is 2^32 and would wrap to 0 in 32 bits, and
  // the twenty-digit value does not fit even 64 bits. At 60 frames a second, 166666 seconds make
  // 9999960 frames, within the limit of 10000000, while 166667 make 10000020.
  const Case cases[] = {
      {{"--save", ""}, "--save needs a non-empty value"},
      {{"--input", ""}, "--input needs a non-empty value"},
      {{"--scene", ""}, "--scene needs a non-empty value"},
      {{"--save"}, "--save needs a value"},
      {{"--frames", "-1"}, "--frames needs a whole number of frames from 0 to 10000000, got '-1'"},
      {{"--frames", "10000001"},
       "--frames needs a whole number of frames from 0 to 10000000, got '10000001'"},
      {{"--frames", "4294967296"},
       "--frames needs a whole number of frames from 0 to 10000000, got '4294967296'"},
      {{"--frames", "99999999999999999999"},
       "--frames needs a whole number of frames from 0 to 10000000, got '99999999999999999999'"},
      {{"--frames", "12x"},
       "--frames needs a whole number of frames from 0 to 10000000, got '12x'"},
      {{"--input", "no/such/script.txt"}, "--input: no such file 'no/such/script.txt'"},
      {{"--input", folder}, "--input: '" + folder + "' is a folder, not a script file"},
      {{"--input", "/dev/null"}, "--input: '/dev/null' is not a regular file, not a script file"},
      {{"validate", "--assets", "no/such/assets"}, "--assets: no such folder 'no/such/assets'"},
      {{"--save", folder}, "--save: '" + folder + "' is a folder, not a save file"},
      {{"--seconds", "-1"}, "--seconds needs a whole number of seconds from 0 to 166666, got '-1'"},
      {{"--seconds", "166667"},
       "--seconds needs a whole number of seconds from 0 to 166666, got '166667'"},
      {{"--record", ""}, "--record needs a non-empty value"},
      {{"--record", folder}, "--record: '" + folder + "' is a folder, not a script file"},
      {{"fly"}, "unknown command 'fly'"},
      {{"--fly"}, "unknown option '--fly'"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message cannot carry over from the one before.
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(OptionsTest, GoodValuesAtTheirBoundsAreKept) {
  std::string error;
  // The folder "new" does not exist yet: a save path is accepted before there is anything at it,
  // unlike an input path.
  const std::vector<std::string> args{"--frames", "10000000", "--input",
                                      script,     "--save",   (dir / "new" / "save.db").string()};
  const std::optional<AppOptions> o = ParseOptions(args, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->frames, 10000000);
  EXPECT_EQ(o->inputFile, script);
  // Zero is the lower bound and a valid value, not a missing one.
  const std::optional<AppOptions> zero = ParseOptions({"--frames", "0"}, error);
  ASSERT_TRUE(zero) << error;
  EXPECT_EQ(zero->frames, 0);
}

TEST_F(OptionsTest, AScriptThatIsRefusedEndsTheRunWithTheUsageCode) {
  std::ofstream(script) << "down 1 2\nfly 3 4\n";
  std::string error;
  std::optional<AppOptions> o = ParseOptions(
      {"--headless", "--frames", "1", "--input", script, "--save", (dir / "save.db").string()},
      error);
  // Parsing the options succeeds because the script file exists; its contents are refused only
  // when the run reads them.
  ASSERT_TRUE(o) << error;
  // Must exist before RunGame, so that it is there when the error is logged.
  engine::LogCapture log;
  EXPECT_EQ(RunGame(*o), 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "input: input script line 2: unknown command "
                           "'fly' (" +
                               script + ")"));
  // The drive command has its own entry point and must answer the same bad script with the same
  // code.
  o->command = "drive";
  EXPECT_EQ(RunDrive(*o), 2);
}

}  // namespace

TEST_F(OptionsTest, AutopilotRunsAreCountedInSecondsAndRecordingsNameTheirFile) {
  std::string error;
  // Only a path, with no file behind it: a recording is output, so it need not exist when the
  // options are parsed.
  const std::string record = (dir / "game.txt").string();
  const std::optional<AppOptions> o =
      ParseOptions({"--headless", "--autopilot", "--seconds", "90", "--record", record}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->autopilot);
  // Seconds are turned into frames at 60 a second, so 90 seconds give 5400 frames.
  EXPECT_EQ(o->frames, 90 * 60);
  EXPECT_EQ(o->recordFile, record);
  const std::optional<AppOptions> plain = ParseOptions({"--headless"}, error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->autopilot);  // never on by default
  EXPECT_TRUE(plain->recordFile.empty());
}
