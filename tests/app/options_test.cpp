/*
 * Checks how command lines become options and how runs fail when an option is bad. Faults visible
 * in the arguments or the file system are caught by ParseOptions, which returns nothing and fills
 * in the error text. Faults in a script's contents or a scene's name pass parsing and come back
 * from RunGame as code 2 with a log line, while a statistics file that fails on writing gives code
 * 1. The tests share a fixture with a fresh folder and a small script, which some of them
 * overwrite with a faulty one.
 */
#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// A scratch folder holding a valid script, removed at the end; named per process, so runs in
// other checkouts at the same time do not share it.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart, both across processes and within one.
    dir = fs::temp_directory_path() /
          ("bh_options_" + std::to_string(getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    script = (dir / "drive.txt").string();
    std::ofstream(script) << "down 1 2\nup\n";
  }
  void TearDown() override {
    // A run opened its save and analytics files here.
    engine::Store::SetCurrent(nullptr);
    // The store and the analytics are let go before the folder is removed, so neither stays
    // current for the next test with its file gone.
    engine::Analytics::SetCurrent(nullptr);
    fs::remove_all(dir);
  }

  fs::path dir;
  std::string script;
};

// The whole message is compared, not a part of it, so a change of wording in the parser has to be
// made here too.
TEST_F(OptionsTest, RefusedCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string folder = dir.string();
  const std::string link = (dir / "link.txt").string();
  // A second name for the same script: comparing path text would miss it, so the --record check
  // has to find out which file a path leads to.
  fs::create_symlink(script, link);
  // The number cases sit just outside the bounds and beyond the integer widths: 4294967296 is
  // 2^32, which would wrap to 0 in 32 bits, and the twenty-digit value does not fit 64 bits. The
  // limit on seconds follows from the one on frames at 60 per second: 166666 * 60 = 9999960 fits
  // under 10000000, while 166667 * 60 = 10000020 does not.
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
      // The recording would overwrite the script being played, by whatever path it is named.
      {{"--input", script, "--record", script},
       "--record: '" + script + "' is the --input script '" + script +
           "'; recording would overwrite it"},
      {{"--input", script, "--record", folder + "/./drive.txt"},
       "--record: '" + folder + "/./drive.txt' is the --input script '" + script +
           "'; recording would overwrite it"},
      {{"--input", script, "--record", link},
       "--record: '" + link + "' is the --input script '" + script +
           "'; recording would overwrite it"},
      // Output files that could not be written at the end are refused at the start.
      {{"--record", folder + "/no/game.txt"},
       "--record: cannot write '" + folder + "/no/game.txt': no such folder '" + folder + "/no'"},
      {{"--stats-json", folder + "/no/s.json"},
       "--stats-json: cannot write '" + folder + "/no/s.json': no such folder '" + folder + "/no'"},
      {{"--screenshot", folder + "/no/s.png"},
       "--screenshot: cannot write '" + folder + "/no/s.png': no such folder '" + folder + "/no'"},
      {{"--stats-json", folder}, "--stats-json: '" + folder + "' is a folder, not a file"},
      {{"fly"}, "unknown command 'fly'"},
      {{"--fly"}, "unknown option '--fly'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(OptionsTest, GoodValuesAtTheirBoundsAreKept) {
  std::string error;
  // The folder "new" does not exist, and --save accepts that, unlike --record, --stats-json and
  // --screenshot, which refuse a missing folder.
  const std::vector<std::string> args{"--frames", "10000000", "--input",
                                      script,     "--save",   (dir / "new" / "save.db").string()};
  const std::optional<AppOptions> o = ParseOptions(args, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->frames, 10000000);
  EXPECT_EQ(o->inputFile, script);
  const std::optional<AppOptions> zero = ParseOptions({"--frames", "0"}, error);
  ASSERT_TRUE(zero) << error;
  EXPECT_EQ(zero->frames, 0);
  // A window without --size picks its own (portrait) size; --size is kept as given.
  EXPECT_FALSE(zero->sizeGiven);
  const std::optional<AppOptions> sized = ParseOptions({"--size", "1280x720"}, error);
  ASSERT_TRUE(sized) << error;
  EXPECT_TRUE(sized->sizeGiven);
  EXPECT_EQ(sized->width, 1280);
  EXPECT_EQ(sized->height, 720);
  // A recording beside the script, and output files in the working folder, are fine.
  const std::string record = (dir / "game.txt").string();
  ASSERT_TRUE(ParseOptions({"--input", script, "--record", record}, error)) << error;
  EXPECT_FALSE(fs::exists(record)) << "checking a file does not make it";
  // Bare file names have no folder part, which must not be taken for a missing folder. The options
  // are only parsed here, so neither file is written.
  ASSERT_TRUE(ParseOptions({"--stats-json", "s.json", "--screenshot", "s.png"}, error)) << error;
}

// A run that fails writes no file into the player's own save folder: every option is checked
// before the save and the analytics are opened.
TEST_F(OptionsTest, RefusedRunsLeaveThePlayersSaveAlone) {
  // None of the cases below passes --save, so the runs fall back on the player's own folder; HOME
  // and XDG_DATA_HOME are pointed into the scratch folder to make that place observable.
  const fs::path home = dir / "home";
  fs::create_directories(home);
  // The values are copied into strings before setenv, which may invalidate the pointers getenv
  // returned.
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("HOME", home.c_str(), 1);
  // Placed under home, and not created, so one emptiness check on home covers both variables.
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  // Replaces the fixture's valid script; the first line is good, so the fault shows up only when
  // the script's second line is read.
  std::ofstream(script) << "down 1 2\nfly 3 4\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string line;
  };
  const Case cases[] = {
      {{"--headless", "--frames", "1", "--scene", "no_such_scene"}, 2, "no scene 'no_such_scene'"},
      {{"--headless", "--frames", "1", "--scene", "../startup"}, 2, "must be a relative path"},
      {{"--headless", "--frames", "1", "--input", script}, 2, "unknown command 'fly'"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<AppOptions> o = ParseOptions(c.args, error);
    // Parsing accepts each of these command lines; the refusal has to come from RunGame.
    ASSERT_TRUE(o) << error;
    // A new capture for each case, so a line logged by an earlier run cannot satisfy the search.
    engine::LogCapture log;
    EXPECT_EQ(RunGame(*o), c.code) << c.args.back();
    const std::vector<std::string> lines = log.Texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.line) != l.npos; }))
        << c.args.back() << ": no line says '" << c.line << "'";
    // Checked after every case, so a failure names the run that made the file.
    EXPECT_TRUE(fs::is_empty(home)) << c.args.back() << ": a file was made in the save folder";
  }
  // The environment belongs to the whole process, so later tests would see the scratch paths.
  // XDG_DATA_HOME is removed again if it was unset before, since an empty value is not the same as
  // none; oldXdg now serves only as that flag.
  setenv("HOME", oldHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

// A statistics file that cannot be written (a full disk) fails the run with a line.
TEST_F(OptionsTest, AStatisticsFileThatCannotBeWrittenFailsTheRun) {
  std::string error;
  // On Linux /dev/full can be opened but refuses every write as if the disk were full. The path
  // therefore passes the check at the start, and the failure appears only when the statistics are
  // written at the end of the run.
  const std::optional<AppOptions> o =
      ParseOptions({"--headless", "--frames", "2", "--save", (dir / "save.db").string(),
                    "--stats-json", "/dev/full"},
                   error);
  ASSERT_TRUE(o) << error;
  engine::LogCapture log;
  // Code 1 marks a run that failed, as opposed to 2 for a refused scene or script.
  EXPECT_EQ(RunGame(*o), 1);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "brickhaul: cannot write the statistics to /dev/full"));
  // The same run with a file it can write succeeds.
  AppOptions good = *o;
  // Only the path changes from the failing run, which ties the failure above to the file and not
  // to the other options.
  good.statsJson = (dir / "stats.json").string();
  EXPECT_EQ(RunGame(good), 0);
  EXPECT_GT(fs::file_size(good.statsJson), 0u);
}

TEST_F(OptionsTest, AScriptThatIsRefusedEndsTheRunWithTheUsageCode) {
  std::ofstream(script) << "down 1 2\nfly 3 4\n";
  std::string error;
  std::optional<AppOptions> o = ParseOptions(
      {"--headless", "--frames", "1", "--input", script, "--save", (dir / "save.db").string()},
      error);
  ASSERT_TRUE(o) << error;
  engine::LogCapture log;
  EXPECT_EQ(RunGame(*o), 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "input: input script line 2: unknown command "
                           "'fly' (" +
                               script + ")"));
  // The parsed options are reused with another command, to show that RunDrive refuses the same
  // script with the same code.
  o->command = "drive";
  EXPECT_EQ(RunDrive(*o), 2);
}

}  // namespace

// Seconds are turned into frames while parsing, at 60 per second: 90 gives 5400. The recording's
// path is kept as given. The test stands after the unnamed namespace, whose OptionsTest is still
// visible in the rest of the file.
TEST_F(OptionsTest, AutopilotRunsAreCountedInSecondsAndRecordingsNameTheirFile) {
  std::string error;
  const std::string record = (dir / "game.txt").string();
  const std::optional<AppOptions> o =
      ParseOptions({"--headless", "--autopilot", "--seconds", "90", "--record", record}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->autopilot);
  EXPECT_EQ(o->frames, 90 * 60);
  EXPECT_EQ(o->recordFile, record);
  const std::optional<AppOptions> plain = ParseOptions({"--headless"}, error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->autopilot);  // never on by default
  EXPECT_TRUE(plain->recordFile.empty());
}
