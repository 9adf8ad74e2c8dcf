// SDL events as a phone and a desktop send them, injected without a window.
#include "app/app_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/input/input_system.h"
#include "engine/tasks/task.h"
#include "tests/support/world_fixture.h"

namespace {

// Records the pause calls it gets and counts its seconds-task's resumes.
class PauseProbe : public engine::Component {
  BH_OBJECT(PauseProbe, engine::Component)

 public:
  // Kept in order of arrival, so a repeated pause shows up as an extra entry.
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};
BH_REFLECT(PauseProbe) {
  return engine::TypeBuilder<PauseProbe>("AppEventsTest_PauseProbe").Build();
}

// SDL gives finger positions as fractions of the window, with y counted from the top, so x and y
// here run from 0 to 1.
SDL_Event Finger(uint32_t type, int64_t id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event Plain(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}
SDL_Event WindowEvent(uint8_t what) {
  SDL_Event e = Plain(SDL_WINDOWEVENT);
  e.window.event = what;
  return e;
}

class AppEventsTest : public testkit::WorldTest {
 protected:
  // `input` is declared before `events` and so is ready when `events` is built with it. `calls` is
  // declared later, so the hooks may touch it only once the whole fixture exists.
  AppEventsTest()
      : input(engine::InputSystem::Install(world())),
        events(world(), input,
               {.saveNow = [this] { calls.push_back("save"); },
                .pauseSound = [this](bool p) { calls.push_back(p ? "sound off" : "sound on"); },
                .dropCaches = [this] { calls.push_back("drop"); }}) {
    // Drawing surface of 400 × 800 pixels in a window of 200 × 400 units. The sizes differ so that
    // a test notices when mouse positions are not scaled by 2.
    events.SetSizes(400, 800, 200, 400);
    probe = Make("Probe")->AddComponent<PauseProbe>();
  }
  // Runs one step, in which the input system latches what was handled since the last call. Two
  // events handled without a Frame() between them land in the same frame.
  const engine::InputState& Frame() {
    Step(1.0f / 60);
    return input.state();
  }

  engine::InputSystem& input;
  AppEvents events;
  std::vector<std::string> calls;
  PauseProbe* probe = nullptr;
};

TEST_F(AppEventsTest, TheFirstFingerSteersAndASecondOneChangesNothing) {
  events.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  EXPECT_TRUE(Frame().pointerDown);
  events.Handle(Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f));  // second finger
  events.Handle(Finger(SDL_FINGERMOTION, 9, 0.2f, 0.2f));
  events.Handle(Finger(SDL_FINGERUP, 9, 0.2f, 0.2f));
  // Sent after finger 9 has come and gone, to show that the pointer still belongs to finger 7.
  events.Handle(Finger(SDL_FINGERMOTION, 7, 0.75f, 0.25f));
  const engine::InputState& held = Frame();
  EXPECT_TRUE(held.pointerHeld);
  EXPECT_FALSE(held.pointerUp) << "the second finger's lift is not the pointer's";
  // 0.75 × 400 = 300 across; 0.25 from the top is (1 − 0.25) × 800 = 600 from the bottom.
  EXPECT_FLOAT_EQ(held.pointerPosition.x, 300);
  EXPECT_FLOAT_EQ(held.pointerPosition.y, 600) << "pixels, y up";

  // The first finger lifts while another is down: the drag ends all the same.
  events.Handle(Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f));
  events.Handle(Finger(SDL_FINGERUP, 7, 0.75f, 0.25f));
  EXPECT_TRUE(Frame().pointerUp);
  // Finger 9 is still down here, but it did not start the touch, so its motion must not press the
  // pointer again.
  events.Handle(Finger(SDL_FINGERMOTION, 9, 0.3f, 0.3f));
  EXPECT_FALSE(Frame().pointerHeld) << "the remaining finger does not take over mid-touch";
}

// SDL can also report a touch as mouse events marked SDL_TOUCH_MOUSEID. Taking both would feed the
// same touch twice, so only events of other mice may reach the pointer.
TEST_F(AppEventsTest, SynthesisedMouseEventsOfATouchAreDropped) {
  SDL_Event mouse = Plain(SDL_MOUSEBUTTONDOWN);
  mouse.button.which = SDL_TOUCH_MOUSEID;
  mouse.button.button = SDL_BUTTON_LEFT;
  events.Handle(mouse);
  EXPECT_FALSE(Frame().pointerHeld);
  mouse.button.which = 0;  // a real mouse: window units scaled to pixels
  mouse.button.x = 50;
  mouse.button.y = 100;
  events.Handle(mouse);
  const engine::InputState& s = Frame();
  EXPECT_TRUE(s.pointerDown);
  // Window point (50, 100) doubles to pixel (100, 200) from the top, and 800 − 200 = 600 from the
  // bottom.
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 100);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 600);
}

TEST_F(AppEventsTest, LosingFocusReleasesAHeldTouchLikeALift) {
  events.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  // Latches the press in a frame of its own, so that the release is seen separately in the next
  // one.
  Frame();
  events.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(Frame().pointerUp);
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true}));
  // Focus loss has already ended this touch, so its real lift must neither upset the state nor
  // block the next finger.
  events.Handle(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));  // the late lift of a taken touch
  events.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  events.Handle(Finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f));
  EXPECT_TRUE(Frame().pointerDown) << "a new touch steers again";
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
}

TEST_F(AppEventsTest, BackgroundPausesSavesWithinTheEventAndResumesOnce) {
  events.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  events.Handle(Plain(SDL_APP_WILLENTERBACKGROUND));
  EXPECT_TRUE(events.InBackground());
  // No frame has run since the event, so both calls were made inside Handle. The system may
  // suspend the app right after it, and a save left for the next frame could be lost.
  EXPECT_EQ(calls, (std::vector<std::string>{"sound off", "save"}));
  events.Handle(Plain(SDL_APP_DIDENTERBACKGROUND));  // the pair arrives as one change
  // The second background event of the pair must not pause again.
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true}));
  EXPECT_FALSE(events.TakeResumed());

  events.Handle(Plain(SDL_APP_WILLENTERFOREGROUND));
  events.Handle(Plain(SDL_APP_DIDENTERFOREGROUND));
  EXPECT_FALSE(events.InBackground());
  EXPECT_TRUE(events.TakeResumed());
  // Taking the flag clears it, so one return to the foreground is reported a single time.
  EXPECT_FALSE(events.TakeResumed()) << "once";
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(calls, (std::vector<std::string>{"sound off", "save", "sound on"}));
  EXPECT_FALSE(Frame().pointerHeld) << "the touch ended when the app left";
}

TEST_F(AppEventsTest, LowMemoryTerminationAndTheBackKey) {
  // Handle returns true while the app should go on and false when it should end, as for the
  // terminating and quit events below.
  EXPECT_TRUE(events.Handle(Plain(SDL_APP_LOWMEMORY)));
  EXPECT_EQ(calls, (std::vector<std::string>{"drop"}));
  SDL_Event back = Plain(SDL_KEYDOWN);
  back.key.keysym.sym = SDLK_AC_BACK;
  events.Handle(back);
  EXPECT_TRUE(Frame().keysDown.test(engine::KeyIndex(engine::Key::Back)));
  EXPECT_FALSE(events.Handle(Plain(SDL_APP_TERMINATING)));
  // Termination saves before Handle returns.
  EXPECT_EQ(calls, (std::vector<std::string>{"drop", "save"}));
  EXPECT_FALSE(events.Handle(Plain(SDL_QUIT)));
}

}  // namespace
