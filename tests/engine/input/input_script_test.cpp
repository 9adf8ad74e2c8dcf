/*
 * Checks the text format that drives input in scripted runs: how lines become frames, what the
 * commands do, and which error a bad script gives. Parse turns text into an InputScript, Apply
 * feeds one frame of it to the InputSystem, and the following Step makes the result visible
 * through Input. Play repeats that cycle and records one FrameView per frame, while PlayScript
 * hands the script to the system to advance by itself. The error tests need no world, because they
 * stop at parsing or loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Input;
using engine::InputScript;
using engine::InputSystem;
using engine::Key;
using engine::Vector3;

// What Input reported after one Step. down and up mark only the frame of the change, while held
// covers the frames from the press until the release.
struct FrameView {
  bool down, held, up;
  Vector3 position;
};

class InputScriptTest : public testkit::WorldTest {
 protected:
  // A failed parse is recorded with its error text, but the test goes on with whatever the script
  // holds, since EXPECT does not return.
  InputScript Parse(const std::string& text) {
    InputScript script;
    std::string error;
    EXPECT_TRUE(InputScript::Parse(text, script, error)) << error;
    return script;
  }
  // Steps one frame per script frame and records what Input reports.
  std::vector<FrameView> Play(const InputScript& script, int frames) {
    std::vector<FrameView> out;
    for (int i = 0; i < frames; ++i) {
      // Apply must come before Step, because fed pointer events are latched only when the next
      // frame begins. Frame numbers start at 0.
      script.Apply(i, input);
      Step();
      out.push_back({Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(),
                     Input::PointerPosition()});
    }
    return out;
  }
  // Installed anew for each test, in the world that the base fixture has already made by the time
  // this member is initialised.
  InputSystem& input = InputSystem::Install(world());
};

TEST_F(InputScriptTest, LinesAreFramesAndFramesPrefixHoldsTheLine) {
  const InputScript script = Parse(R"(
    # a press, a held drag, a release
    down 640 360
    frames 3 move 700 360   # held for three frames

    up
    frames 2
  )");
  // Blank and comment lines take no frame: down is frame 0, move covers 1 to 3, up is 4 and the
  // bare frames line idles through 5 and 6, so 1 + 3 + 1 + 2 = 7.
  EXPECT_EQ(script.frameCount(), 7);
  // Plays one frame more than the script has, to show that applying a frame past the end feeds
  // nothing.
  const std::vector<FrameView> f = Play(script, 8);
  EXPECT_TRUE(f[0].down);
  EXPECT_EQ(f[0].position, Vector3(640, 360, 0));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(f[i].down) << i;
    EXPECT_TRUE(f[i].held) << i;
    EXPECT_EQ(f[i].position, Vector3(700, 360, 0)) << i;
  }
  EXPECT_TRUE(f[4].up);
  EXPECT_FALSE(f[4].held);
  EXPECT_EQ(f[4].position, Vector3(700, 360, 0)) << "up without values releases in place";
  for (int i = 5; i < 8; ++i)
    EXPECT_FALSE(f[i].held || f[i].down || f[i].up) << i;
}

TEST_F(InputScriptTest, GlideMovesInEqualStepsOnePerFrame) {
  const InputScript script = Parse("down 100 100\nglide 200 140 4\nup 210 150");
  EXPECT_EQ(script.frameCount(), 6);
  const std::vector<FrameView> f = Play(script, 6);
  // From (100, 100) to (200, 140) in 4 steps is (25, 10) a step. The glide's first frame has
  // already moved one step, and its fourth lands on the target.
  EXPECT_EQ(f[1].position, Vector3(125, 110, 0));
  EXPECT_EQ(f[4].position, Vector3(200, 140, 0));
  EXPECT_TRUE(f[4].held);
  EXPECT_TRUE(f[5].up);
  EXPECT_EQ(f[5].position, Vector3(210, 150, 0));
}

TEST_F(InputScriptTest, KeysUiAndScreenCommands) {
  // A semicolon joins commands into the same frame, so these three lines make three frames.
  // Command and key names are matched without regard to case.
  const InputScript script = Parse(
      "screen 1080 1920; KEY f1; keydown Space\n"
      "ui on\n"
      "keyup space; ui auto\n");
  script.Apply(0, input);
  // The screen size is read before Step because it takes effect at once, unlike the keys.
  EXPECT_EQ(Input::ScreenWidth(), 1080);
  EXPECT_EQ(Input::ScreenHeight(), 1920);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::F1));
  EXPECT_TRUE(Input::GetKey(Key::Space));
  script.Apply(1, input);
  Step();
  EXPECT_FALSE(Input::GetKeyDown(Key::F1));
  // Frame 1 says nothing about Space; a keydown lasts until its keyup. F1 came from key, a tap,
  // and is over by now.
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::IsPointerOverUI());
  script.Apply(2, input);
  Step();
  EXPECT_FALSE(Input::GetKey(Key::Space));
  // auto lifts the forced answer, and with no predicate set the pointer counts as not over the UI.
  EXPECT_FALSE(Input::IsPointerOverUI());
}

TEST_F(InputScriptTest, PlayScriptAppliesOneFramePerBeginFrame) {
  input.PlayScript(Parse("idle\ndown 5 6\nup"));
  EXPECT_TRUE(input.IsPlayingScript());
  std::vector<bool> downs, ups;
  // Takes one Step more than the three script frames, so the last entry shows that nothing is
  // replayed after the end.
  for (int i = 0; i < 4; ++i) {
    Step();
    downs.push_back(Input::GetPointerDown());
    ups.push_back(Input::GetPointerUp());
  }
  EXPECT_EQ(downs, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(ups, (std::vector<bool>{false, false, true, false}));
}

TEST(InputScriptErrors, NameTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"down 1 2\njump 3", "input script line 2: unknown command 'jump'"},
      {"down 1", "input script line 1: 'down' takes X and Y"},
      {"move 1 y", "input script line 1: 'move' needs numbers, got 'y'"},
      {"up 4", "input script line 1: 'up' takes no values, or X and Y"},
      {"\n\nkey F13", "input script line 3: unknown key 'F13'"},
      {"key", "input script line 1: 'key' takes a key name"},
      {"frames 0 up", "input script line 1: 'frames' needs a whole number of at least 1, got '0'"},
      {"frames", "input script line 1: 'frames' needs a whole number of at least 1"},
      {"down 1 2; frames 3", "input script line 1: 'frames' may only start a line"},
      {"down 1 2;; up", "input script line 1: empty command between ';'"},
      {"glide 1 2 3; up", "input script line 1: 'glide' must stand alone on its line"},
      {"glide 1 2 0",
       "input script line 1: 'glide' needs a whole number of steps of at least 1, got '0'"},
      {"ui maybe", "input script line 1: 'ui' takes on, off or auto, got 'maybe'"},
      {"screen 1280 0",
       "input script line 1: 'screen' needs whole numbers from 1 to 100000, got '1280 0'"},
      {"screen 100001 720",
       "input script line 1: 'screen' needs whole numbers from 1 to 100000, got '100001 720'"},
      {"screen 99999999999999999999 720",
       "input script line 1: 'screen' needs whole numbers "
       "from 1 to 100000, got '99999999999999999999 720'"},
      {"frames -5", "input script line 1: 'frames' needs a whole number of at least 1, got '-5'"},
      // The frame bound, by one line or by several, by frames or by glides; never a wrap.
      {"frames 10000001", "input script line 1: the script would cover more than 10000000 frames"},
      {"idle\nframes 9999999\nidle",
       "input script line 3: the script would cover more than 10000000 frames"},
      {"frames 99999999999999999999 down 1 2",
       "input script line 1: the script would cover more than 10000000 frames"},
      {"frames 2147483647\nframes 2147483647",
       "input script line 1: the script would cover more than 10000000 frames"},
      {"glide 1 2 10000001",
       "input script line 1: the script would cover more than 10000000 frames"},
      {"frames 5000000\nglide 1 2 5000001",
       "input script line 2: the script would cover more than 10000000 frames"},
      {"move inf 3", "input script line 1: 'move' needs numbers, got 'inf'"},
      {"idle 2", "input script line 1: 'idle' takes no values"},
  };
  for (const Case& c : cases) {
    std::string error;
    InputScript kept;
    // Refills kept with a known two-frame script, so the last check can tell whether the failed
    // parse wrote to it.
    ASSERT_TRUE(InputScript::Parse("idle\nidle", kept, error));
    EXPECT_FALSE(InputScript::Parse(c.text, kept, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(kept.frameCount(), 2) << "a failed parse leaves the script untouched";
  }
}

TEST(InputScriptErrors, OnlyRegularFilesAreRead) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bh_script_dir";
  std::filesystem::create_directories(folder);
  struct Case {
    std::string path;
    std::string error;
  };
  // One path for each refusal: missing, a folder, and a device. The device has to be turned down
  // before reading, as /dev/zero never reaches an end.
  const Case cases[] = {
      {"no/such/script.txt", "input script: no such file 'no/such/script.txt'"},
      {folder.string(), "input script: '" + folder.string() + "' is a folder, not a script file"},
      {"/dev/zero", "input script: '/dev/zero' is not a regular file"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    // EXPECT rather than ASSERT keeps the loop going after a failure, so the folder is still
    // removed below.
    EXPECT_FALSE(InputScript::LoadFile(c.path, script, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(InputScriptTest, TheLongestScriptIsKeptSmall) {
  // Ten million frames in two lines: accepted, and a glide is one entry, not one per frame.
  const InputScript script = Parse("down 0 0\nglide 1000 -500 9999999");
  EXPECT_EQ(script.frameCount(), InputScript::kMaxFrames);
  // Jumps straight to the last frame, so a glide's position must follow from the frame number
  // alone, without the frames before it. 1 + 9999999 frames makes the last index 9999999.
  script.Apply(InputScript::kMaxFrames - 1, input);
  Step();
  EXPECT_EQ(Input::PointerPosition(), Vector3(1000, -500, 0));
}

TEST_F(InputScriptTest, GlideBetweenFarEndsStaysFinite) {
  // The ends lie 6e38 apart, beyond the largest float of about 3.4e38, so subtracting one from the
  // other in float would give infinity.
  const InputScript script = Parse("down -3e38 3e38\nglide 3e38 -3e38 2");
  const std::vector<FrameView> f = Play(script, 3);
  EXPECT_EQ(f[1].position, Vector3(0, 0, 0)) << "halfway between the ends, no overflow";
  EXPECT_EQ(f[2].position, Vector3(3e38f, -3e38f, 0));
}

}  // namespace
