// The recorder writes what the input system latched, frame by frame, as a script whose replay
// latches the very same states.
#include "app/input_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace {

using Feed = std::function<void(engine::InputSystem&)>;

// Positions are compared exactly on purpose: a replay has to bring back the same floats, not close
// ones.
bool SameState(const engine::InputState& a, const engine::InputState& b) {
  return a.pointerDown == b.pointerDown && a.pointerHeld == b.pointerHeld &&
         a.pointerUp == b.pointerUp && a.pointerPosition.x == b.pointerPosition.x &&
         a.pointerPosition.y == b.pointerPosition.y && a.keysDown == b.keysDown &&
         a.keysHeld == b.keysHeld;
}

// Text for failure messages; the keys appear as two counts, pressed in this frame / held.
std::string Describe(const engine::InputState& s) {
  return "down " + std::to_string(s.pointerDown) + " held " + std::to_string(s.pointerHeld) +
         " up " + std::to_string(s.pointerUp) + " at " + std::to_string(s.pointerPosition.x) + "," +
         std::to_string(s.pointerPosition.y) + " keys " + std::to_string(s.keysDown.count()) + "/" +
         std::to_string(s.keysHeld.count());
}

// Feeds `frames` (one callback per frame, before it) into a recording world, then replays the
// recording in a fresh world and compares the latched states frame by frame.
void RoundTrip(const char* name, const std::vector<Feed>& frames) {
  // Adds the case name to each failure reported below.
  SCOPED_TRACE(name);
  std::vector<engine::InputState> played;
  std::string script;
  {
    // The recording world ends with this block, so the replay has nothing but the script text to
    // work from.
    engine::World world;
    engine::InputSystem& input = engine::InputSystem::Install(world);
    // Set only in this world. The replay world never gets a size directly, so the size checks at
    // the end prove that the script carries it.
    input.SetScreenSize(720, 1280);
    InputRecorder& recorder = InputRecorder::Install(world);
    for (const Feed& feed : frames) {
      feed(input);
      world.Step(1.0f / 60);
      // Keeps a copy per frame, because the next step latches a new state.
      played.push_back(input.state());
    }
    EXPECT_EQ(recorder.frameCount(), static_cast<int>(frames.size()));
    script = recorder.Text();
  }
  engine::InputScript parsed;
  std::string error;
  // A failed ASSERT leaves only this function, so the caller still goes on to its remaining cases.
  ASSERT_TRUE(engine::InputScript::Parse(script, parsed, error)) << error << "\n" << script;
  EXPECT_EQ(parsed.frameCount(), static_cast<int>(frames.size())) << script;
  engine::World world;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  input.PlayScript(parsed);
  // One step replays one recorded frame, so index i means the same frame on both sides.
  for (size_t i = 0; i < played.size(); ++i) {
    world.Step(1.0f / 60);
    EXPECT_TRUE(SameState(input.state(), played[i]))
        << "frame " << i << ": replayed " << Describe(input.state()) << ", played "
        << Describe(played[i]) << "\n"
        << script;
  }
  EXPECT_EQ(input.screenWidth(), 720);
  EXPECT_EQ(input.screenHeight(), 1280);
}

// A frame without new input, in which a held pointer or key has to stay held.
Feed Nothing() {
  return [](engine::InputSystem&) {};
}

TEST(InputRecorder, ReplaysDragsTapsAndKeysExactly) {
  // The returned feeds run later, inside RoundTrip, so they capture x and y by value.
  const auto press = [](float x, float y) {
    return Feed([=](engine::InputSystem& in) { in.FeedPointer(true, x, y); });
  };
  const auto move = [](float x, float y) {
    return Feed([=](engine::InputSystem& in) { in.FeedPointerMove(x, y); });
  };
  const Feed release = [](engine::InputSystem& in) { in.FeedPointer(false); };
  struct Case {
    const char* name;
    std::vector<Feed> frames;
  };
  // Each entry of `frames` is everything fed before one step. Several feeds in one entry test
  // whether the script keeps their order within a frame, which the latched state alone shows only
  // in part. Values such as 402.71828f need enough written digits to parse back to the same float.
  const Case cases[] = {
      {"a drag with positions no short decimal writes",
       {press(360, 400), move(360.1f, 433.3333f), move(402.71828f, 512.5f), Nothing(), Nothing(),
        release, Nothing()}},
      {"a tap inside one frame",
       {Nothing(),
        [](engine::InputSystem& in) {
          // Press and lift come before the same step, so the frame has to replay both although the
          // pointer ends up released.
          in.FeedPointer(true, 100, 200);
          in.FeedPointer(false);
        },
        Nothing()}},
      {"a lift and a new touch inside one frame",
       {press(10, 10),
        [](engine::InputSystem& in) {
          // Lift first, then touch: the pointer ends the frame down at (50, 60). Replayed in the
          // opposite order, it would end up released.
          in.FeedPointer(false);
          in.FeedPointer(true, 50, 60);
        },
        Nothing(), release}},
      {"a touch, lift and touch again inside one frame",
       {[](engine::InputSystem& in) {
          // Starts released and ends down at (3, 4), with a whole tap before it in the same frame.
          in.FeedPointer(true, 1, 2);
          in.FeedPointer(false);
          in.FeedPointer(true, 3, 4);
        },
        release}},
      {"keys tapped, held and let go, with a long quiet stretch",
       {[](engine::InputSystem& in) { in.FeedKey(engine::Key::T); },
        [](engine::InputSystem& in) { in.FeedKeyDown(engine::Key::F1); }, Nothing(), Nothing(),
        Nothing(), Nothing(), [](engine::InputSystem& in) { in.FeedKeyUp(engine::Key::F1); },
        [](engine::InputSystem& in) {
          // Space stays held while Equals is only tapped, so the two must be recorded differently
          // within one frame.
          in.FeedKeyDown(engine::Key::Space);
          in.FeedKey(engine::Key::Equals);
        },
        [](engine::InputSystem& in) { in.FeedKeyUp(engine::Key::Space); }}},
  };
  for (const Case& c : cases)
    RoundTrip(c.name, c.frames);
}

// The size may change during a recording, so it has to be replayed at the frame where it changed
// and not just once at the start.
TEST(InputRecorder, AScreenTurnedMidwayIsReplayedAtItsFrame) {
  std::vector<engine::InputState> played;
  engine::World world;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  InputRecorder& recorder = InputRecorder::Install(world);
  input.SetScreenSize(720, 1280);
  world.Step(1.0f / 60);
  // Falls between the two steps, so it belongs to the second frame.
  input.SetScreenSize(1280, 720);
  world.Step(1.0f / 60);
  engine::InputScript parsed;
  std::string error;
  ASSERT_TRUE(engine::InputScript::Parse(recorder.Text(), parsed, error)) << error;
  engine::World replay;
  engine::InputSystem& again = engine::InputSystem::Install(replay);
  again.PlayScript(parsed);
  replay.Step(1.0f / 60);
  // Checked between the steps: a replay that applied the last size from the start would already
  // show 1280 here.
  EXPECT_EQ(again.screenWidth(), 720);
  replay.Step(1.0f / 60);
  EXPECT_EQ(again.screenWidth(), 1280);
  EXPECT_EQ(again.screenHeight(), 720);
}

}  // namespace
