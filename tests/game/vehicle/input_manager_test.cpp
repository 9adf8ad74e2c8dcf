/*
 * Feeds pointer positions in pixels to an InputManager and checks the touch and drag events it
 * raises. A frame sets the pointer state, steps the world once and returns what was raised during
 * that step, in order. The manager measures from a centre set by the press: the distance decides
 * whether a drag starts and how strong it is, and the offset gives the direction on the ground
 * plane. Its state carries over between frames and even between touches, so the order of the Frame
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/input/input_system.h"
#include "game/vehicle/input_manager.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;

// The pixel numbers in the tests rest on these defaults. A test changes a copy and passes it to
// MakeManager.
struct Settings {
  float dragMin = 0.05f;  // 40 px on an 800 px short side
  float dragMax = 0.1f;   // 80 px
  bool freeMove = false;
  bool distanceSensitive = true;
  float followSpeed = 0;
};

// One record type for both events, so that their relative order is kept in a single list. touching
// has meaning only for Touch, direction and power only for Drag.
struct Raised {
  enum Kind { Touch, Drag } kind;
  bool touching = false;
  Vector3 direction{0, 0, 0};
  float power = 0;
};

class InputManagerTest : public testkit::WorldTest {
 protected:
  // The drag limits are shares of the shorter side, here 800. The input member is initialised
  // before this body runs, so it can be used here.
  InputManagerTest() { input.SetScreenSize(1000, 800); }

  InputManager* MakeManager(const Settings& s = {}) {
    engine::GameObject* go = MakeInactive("InputManager");
    auto* m = go->AddComponent<InputManager>();
    m->_dragMin = s.dragMin;
    m->_dragMax = s.dragMax;
    m->_freeMove = s.freeMove;
    m->_distanceSensitive = s.distanceSensitive;
    m->_handleFollowSpeed = s.followSpeed;
    // Activated after the settings are in place, since the manager checks them on waking. The
    // handlers are added afterwards, so the record holds only events raised from then on.
    go->SetActive(true);
    m->OnTouchEvent.Add([this](bool t) { raised.push_back({Raised::Touch, t}); });
    m->OnDragEvent.Add([this](const Vector3& d, float p) {
      raised.push_back({Raised::Drag, false, d, p});
    });
    return m;
  }
  // One frame with the pointer down at (x, y), or up.
  std::vector<Raised> Frame(bool down, float x = 0, float y = 0) {
    raised.clear();
    if (down)
      input.FeedPointer(true, x, y);
    else
      input.FeedPointer(false);
    Step();
    // Returned as a copy, so a test can keep one frame's events while the next call clears the
    // list.
    return raised;
  }

  engine::InputSystem& input = engine::InputSystem::Install(world());
  std::vector<Raised> raised;
};

void ExpectDrag(const std::vector<Raised>& r, const Vector3& direction, float power,
                float powerTolerance = 1e-6f) {
  // The size check protects r[0]. A failed ASSERT leaves only this helper, so the calling test
  // goes on.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, Raised::Drag);
  EXPECT_NEAR(r[0].direction.x, direction.x, 1e-6f);
  EXPECT_NEAR(r[0].direction.y, direction.y, 1e-6f);
  EXPECT_NEAR(r[0].direction.z, direction.z, 1e-6f);
  EXPECT_NEAR(r[0].power, power, powerTolerance);
}

TEST_F(InputManagerTest, DeadZoneThenDraggingLatchesUntilRelease) {
  InputManager* m = MakeManager();
  std::vector<Raised> r = Frame(true, 500, 400);
  ASSERT_EQ(r.size(), 1u) << "press: touch event only, inside the dead zone";
  EXPECT_EQ(r[0].kind, Raised::Touch);
  EXPECT_TRUE(r[0].touching);
  EXPECT_EQ(m->CenterPos(), Vector3(500, 400, 0));

  EXPECT_TRUE(Frame(true, 520, 400).empty());  // 20 px < 40 px
  EXPECT_FALSE(m->IsDragging());

  // 45 px is past the 40 px dead zone. Power is measured from the centre and not from the edge of
  // the zone: 45 / 80 = 0.5625.
  ExpectDrag(Frame(true, 545, 400), {1, 0, 0}, 45.0f / 80.0f);
  EXPECT_TRUE(m->IsDragging());

  // Back inside the dead zone: still dragging, power follows the distance.
  ExpectDrag(Frame(true, 505, 400), {1, 0, 0}, 5.0f / 80.0f);
  EXPECT_TRUE(m->IsDragging());
  EXPECT_EQ(m->HandlePos(), Vector3(505, 400, 0));

  // Beyond the full-power radius the power stays 1 and the centre stays put.
  ExpectDrag(Frame(true, 500, 900), {0, 0, 1}, 1.0f);
  EXPECT_EQ(m->CenterPos(), Vector3(500, 400, 0));

  r = Frame(false);
  ASSERT_EQ(r.size(), 1u) << "release: one touch event, no drag";
  EXPECT_EQ(r[0].kind, Raised::Touch);
  EXPECT_FALSE(r[0].touching);
  EXPECT_FALSE(m->IsDragging());
  // Touch events mark changes, so a second frame without a pointer raises nothing.
  EXPECT_TRUE(Frame(false).empty());
}

TEST_F(InputManagerTest, ScreenDirectionsMapToTheWorldPlane) {
  struct Case {
    float dx, dy;
    Vector3 expected;
  };
  // Screen y becomes world z, and world y stays 0. The diagonal case is about 84.9 px long, so
  // like the others it is past 80 px and has full power.
  const Case cases[] = {{0, 100, {0, 0, 1}},
                        {100, 0, {1, 0, 0}},
                        {-100, 0, {-1, 0, 0}},
                        {0, -100, {0, 0, -1}},
                        {60, 60, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}}};
  MakeManager();
  for (const Case& c : cases) {
    // The press sets the centre and stays in the dead zone. The release at the end of the loop
    // lets the next case set its centre anew.
    Frame(true, 500, 400);
    ExpectDrag(Frame(true, 500 + c.dx, 400 + c.dy), c.expected, 1.0f);
    Frame(false);
  }
}

TEST_F(InputManagerTest, PressOverUIIsIgnoredForTheWholeTouch) {
  struct Case {
    const char* name;
    bool overAny, overTouch0;
  };
  const Case cases[] = {{"pointer", true, false}, {"touch 0", false, true}, {"both", true, true}};
  MakeManager();
  for (const Case& c : cases) {
    // Id 0 asks about the first touch and other ids about the pointer in general. The cases show
    // that either answer alone is enough to block the press.
    input.SetPointerOverUIPredicate([&c](int id) { return id == 0 ? c.overTouch0 : c.overAny; });
    EXPECT_TRUE(Frame(true, 500, 400).empty()) << c.name;
    input.SetPointerOverUIPredicate(nullptr);  // the finger slides off the widget
    EXPECT_TRUE(Frame(true, 700, 400).empty()) << c.name;
    EXPECT_TRUE(Frame(true, 700, 700).empty()) << c.name;
    // A press that was ignored gets no release event either, so listeners see no unmatched end of
    // touch.
    EXPECT_TRUE(Frame(false).empty()) << c.name;
  }
  // The next press outside the UI is accepted.
  std::vector<Raised> r = Frame(true, 500, 400);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].touching);
}

TEST_F(InputManagerTest, ZeroDeadZoneRaisesADragInThePressFrame) {
  struct Case {
    bool distanceSensitive;
    float pressPower;
  };
  for (const Case c : {Case{true, 0.0f}, Case{false, 1.0f}}) {
    Settings s;
    s.dragMin = 0;
    s.distanceSensitive = c.distanceSensitive;
    InputManager* m = MakeManager(s);

    std::vector<Raised> r = Frame(true, 500, 400);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, Raised::Touch);
    // The finger is still on the centre, so the distance gives 0 / 80 = 0 power; without distance
    // sensitivity the power is 1 at once.
    ExpectDrag({r[1]}, {0, 0, 0}, c.pressPower);  // no direction before the first drag

    Frame(true, 400, 400);  // a drag to the left
    Frame(false);
    r = Frame(true, 600, 600);
    ASSERT_EQ(r.size(), 2u);
    ExpectDrag({r[1]}, {-1, 0, 0}, c.pressPower);  // the previous touch's direction
    Frame(false);
    // Removed before the second round, because a manager left alive would add its own events to
    // the same list and break the size checks.
    world().DestroyImmediate(&m->gameObject());
  }
}

TEST_F(InputManagerTest, WithoutDistanceSensitivityPowerIsAlwaysOne) {
  Settings s;
  s.distanceSensitive = false;
  MakeManager(s);
  Frame(true, 500, 400);
  ExpectDrag(Frame(true, 500, 460), {0, 0, 1}, 1.0f);
  // A zero offset has no direction, so the last one, {0, 0, 1}, is kept.
  ExpectDrag(Frame(true, 500, 400), {0, 0, 1}, 1.0f);  // exactly on the centre
}

TEST_F(InputManagerTest, FreeMoveDragsTheCentreBehindTheFinger) {
  Settings s;
  s.freeMove = true;
  s.followSpeed = 10;  // t = 0.2 per 0.02 s frame
  InputManager* m = MakeManager(s);
  Frame(true, 500, 400);
  Frame(true, 700, 400);  // 200 px out: the target point is 80 px behind the finger, x 620
  // One frame covers a fifth of the 120 px between the centre and its goal: 500 + 24 = 524.
  EXPECT_NEAR(m->CenterPos().x, 500 + (620 - 500) * 0.2f, 1e-3f);
  // The remaining gap shrinks by a factor of 0.8 each frame, so after 60 frames nothing measurable
  // is left.
  for (int i = 0; i < 60; ++i)
    Frame(true, 700, 400);
  EXPECT_NEAR(m->CenterPos().x, 620, 1e-2f);

  // Moving back past the dragged centre reverses the direction, though still right of the
  // press point.
  ExpectDrag(Frame(true, 600, 400), {-1, 0, 0}, 20.0f / 80.0f, 1e-4f);
  EXPECT_NEAR(m->CenterPos().x, 620, 1e-2f) << "inside the full-power radius it stays";
}

TEST_F(InputManagerTest, ZeroFullPowerRadiusIsReportedAndGivesNoPower) {
  Settings s;
  s.dragMin = 0;
  s.dragMax = 0;
  MakeManager(s);
  // Read before any frame is run: the report comes when the manager wakes, not when a drag first
  // needs the radius.
  EXPECT_EQ(log().Count("input: InputManager on 'InputManager': _dragMax must be above 0 with "
                        "_distanceSensitive set; drag power stays 0"),
            1);
  // This press frame only sets the centre; its events are replaced by those of the next frame.
  std::vector<Raised> r = Frame(true, 500, 400);
  r = Frame(true, 600, 400);
  ASSERT_EQ(r.size(), 1u);
  // The finger is 100 px out, and dividing that by a radius of 0 would give infinity. The power
  // must be exactly 0 instead.
  EXPECT_EQ(r[0].power, 0.0f);
}

}  // namespace
