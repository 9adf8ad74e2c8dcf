/*
 * Checks how fed pointer and key events become the state that Input reports. Feed calls only queue
 * a change; the next Step latches it, and it then reads the same for the whole frame, in fixed
 * steps and updates alike. Screen size and the over-UI answer skip that queue and are seen at
 * once. The remaining tests cover a world with no InputSystem and the mapping between keys, their
 * names and their table slots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/type_info.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Input;
using engine::InputSystem;
using engine::Key;

// Records what Input reports in each fixed step and update.
class PointerProbe : public engine::Component {
  BH_OBJECT(PointerProbe, engine::Component)
  std::vector<bool> fixedDown, updateDown;
  // A frame may hold several fixed steps or none, so this list can differ in length from
  // updateDown.
  void FixedUpdate() override { fixedDown.push_back(Input::GetPointerDown()); }
  void Update() override { updateDown.push_back(Input::GetPointerDown()); }
};
BH_REFLECT(PointerProbe) {
  return engine::TypeBuilder<PointerProbe>("PointerProbe").Build();
}

class InputSystemTest : public testkit::WorldTest {
 protected:
  InputSystem& input = InputSystem::Install(world());
};

TEST_F(InputSystemTest, InstallIsIdempotent) {
  // A second Install must hand back the system already there, or the fixture's reference would
  // point at a different one from later callers.
  EXPECT_EQ(&InputSystem::Install(world()), &input);
  EXPECT_EQ(InputSystem::Find(world()), &input);
}

TEST_F(InputSystemTest, PressHoldReleaseAreLatchedPerFrame) {
  input.FeedPointer(true, 100, 200);
  EXPECT_FALSE(Input::GetPointerDown()) << "fed events wait for the next frame";
  Step();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_FALSE(Input::GetPointerUp());
  EXPECT_EQ(Input::PointerPosition(), engine::Vector3(100, 200, 0));

  input.FeedPointer(true, 150, 210);  // a move while held is not a press
  Step();
  EXPECT_FALSE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_EQ(Input::PointerPosition(), engine::Vector3(150, 210, 0));

  // A release without coordinates keeps the last known position, which is why (150, 210) is still
  // expected.
  input.FeedPointer(false);
  Step();
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_EQ(Input::PointerPosition(), engine::Vector3(150, 210, 0));
  // The release shows for a single frame, so a Step with nothing fed clears it.
  Step();
  EXPECT_FALSE(Input::GetPointerUp());
}

// Both edges must survive when they fall between two Steps; keeping only the final state would
// lose the tap altogether.
TEST_F(InputSystemTest, TapInsideOneFrameIsPressAndReleaseNotHeld) {
  input.FeedPointer(true, 10, 10);
  input.FeedPointer(false, 10, 10);
  Step();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(InputSystemTest, PressIsTheSameForEveryReaderOfTheFrame) {
  auto* probe = Make("probe")->AddComponent<PointerProbe>();
  input.FeedPointer(true, 1, 1);
  // The step counts fit a fixed step of 0.02: 0.05 gives two and leaves 0.01, then 0.06 gives
  // three.
  Step(0.05f);  // two fixed steps and one update
  Step(0.05f);  // three fixed steps (accumulated) and one update, nothing pressed
  EXPECT_EQ(probe->updateDown, (std::vector<bool>{true, false}));
  // Both fixed steps of the first frame see the press, as it belongs to the frame and is not used
  // up by the first reader.
  EXPECT_EQ(probe->fixedDown, (std::vector<bool>{true, true, false, false, false}));
}

TEST_F(InputSystemTest, KeysTapAndHold) {
  // FeedKey is a whole tap, down and up at once, while FeedKeyDown holds the key until FeedKeyUp.
  input.FeedKey(Key::F1);
  input.FeedKeyDown(Key::A);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::F1));
  EXPECT_FALSE(Input::GetKey(Key::F1)) << "a tap is not held";
  EXPECT_TRUE(Input::GetKeyDown(Key::A));
  EXPECT_TRUE(Input::GetKey(Key::A));
  EXPECT_FALSE(Input::GetKeyDown(Key::B));

  input.FeedKeyDown(Key::A);  // key repeat from the platform: still held, not pressed again
  Step();
  EXPECT_FALSE(Input::GetKeyDown(Key::F1));
  EXPECT_FALSE(Input::GetKeyDown(Key::A));
  EXPECT_TRUE(Input::GetKey(Key::A));

  input.FeedKeyUp(Key::A);
  Step();
  EXPECT_FALSE(Input::GetKey(Key::A));
}

TEST_F(InputSystemTest, KeyValuesOutsideTheTableAreIgnored) {
  // One value is far too large and the other negative, so both ends of the range are tried.
  // Feeding and reading each have to cope with them.
  const auto bogus = static_cast<Key>(0x7fffffff);
  input.FeedKey(bogus);
  input.FeedKeyDown(static_cast<Key>(-5));
  Step();
  EXPECT_FALSE(Input::GetKeyDown(bogus));
  EXPECT_FALSE(Input::GetKey(static_cast<Key>(-5)));
}

TEST_F(InputSystemTest, OverUIAsksThePredicateUnlessOverridden) {
  std::vector<int> asked;
  // The predicate says yes to pointer 0 alone. A call without an id passes kAnyPointer, which
  // therefore gets false.
  input.SetPointerOverUIPredicate([&](int id) {
    asked.push_back(id);
    return id == 0;
  });
  EXPECT_FALSE(Input::IsPointerOverUI());
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  EXPECT_EQ(asked, (std::vector<int>{InputSystem::kAnyPointer, 0}));

  input.SetPointerOverUIOverride(true);
  // The override answers for any id, including 3, which the predicate would refuse. Clearing it
  // with nullopt brings the predicate back.
  EXPECT_TRUE(Input::IsPointerOverUI());
  EXPECT_TRUE(Input::IsPointerOverUI(3));
  input.SetPointerOverUIOverride(std::nullopt);
  EXPECT_FALSE(Input::IsPointerOverUI(3));
}

TEST_F(InputSystemTest, ScreenSizeIsSeenAtOnceAndKeptPositive) {
  EXPECT_EQ(Input::ScreenWidth(), InputSystem::kDefaultScreenWidth);
  EXPECT_EQ(Input::ScreenHeight(), InputSystem::kDefaultScreenHeight);
  input.SetScreenSize(1080, 1920);
  EXPECT_EQ(Input::ScreenWidth(), 1080);
  EXPECT_EQ(Input::ScreenHeight(), 1920);
  // Each axis is raised to at least 1 separately, so both 0 and -3 become 1.
  input.SetScreenSize(0, -3);
  EXPECT_EQ(Input::ScreenWidth(), 1);
  EXPECT_EQ(Input::ScreenHeight(), 1);
}

// Uses a bare World instead of the fixture, which would install a system. Input must then fall
// back to idle values and the default screen size.
TEST(InputWithoutSystem, ReadsAsIdle) {
  engine::World world;
  world.Step(0.02f);
  EXPECT_FALSE(Input::GetPointerDown());
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_FALSE(Input::IsPointerOverUI(0));
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  EXPECT_EQ(Input::ScreenWidth(), InputSystem::kDefaultScreenWidth);
}

TEST(KeyNames, RoundTripAndAliases) {
  std::vector<Key> keys = {Key::Space,  Key::Escape, Key::Return, Key::Tab,   Key::Backspace,
                           Key::Delete, Key::Minus,  Key::Equals, Key::Comma, Key::Period,
                           Key::Slash,  Key::Up,     Key::Down,   Key::Left,  Key::Right};
  // Letters, digits and function keys are built by counting up from the first of each run, so
  // those enum values must stay consecutive.
  for (int i = 0; i < 26; ++i)
    keys.push_back(static_cast<Key>(static_cast<int>(Key::A) + i));
  for (int i = 0; i < 10; ++i)
    keys.push_back(static_cast<Key>(static_cast<int>(Key::Digit0) + i));
  for (int i = 0; i < 12; ++i)
    keys.push_back(static_cast<Key>(static_cast<int>(Key::F1) + i));

  std::vector<bool> slotUsed(engine::kKeySlots, false);
  for (Key k : keys) {
    EXPECT_EQ(engine::KeyFromName(engine::KeyName(k)), k) << engine::KeyName(k);
    const int slot = engine::KeyIndex(k);
    // ASSERT stops the test before a bad slot could index outside slotUsed.
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, engine::kKeySlots);
    EXPECT_FALSE(slotUsed[slot]) << "two keys share slot " << slot;
    slotUsed[slot] = true;
  }
  // Lookup ignores case and accepts aliases such as esc and Enter; names it does not know give
  // nullopt.
  EXPECT_EQ(engine::KeyFromName("f12"), Key::F12);
  EXPECT_EQ(engine::KeyFromName("esc"), Key::Escape);
  EXPECT_EQ(engine::KeyFromName("Enter"), Key::Return);
  EXPECT_EQ(engine::KeyFromName("x"), Key::X);
  EXPECT_EQ(engine::KeyFromName("F13"), std::nullopt);
  EXPECT_EQ(engine::KeyFromName(""), std::nullopt);
  EXPECT_EQ(engine::KeyFromName("["), std::nullopt);
  // SDL keycodes pass straight through.
  EXPECT_EQ(static_cast<int>(Key::A), 'a');
  // Keys without a character code are SDL scancodes with bit 30 set: 58 for F1 and 82 for Up.
  EXPECT_EQ(static_cast<int>(Key::F1), (1 << 30) | 58);
  EXPECT_EQ(static_cast<int>(Key::Up), (1 << 30) | 82);
}

}  // namespace
