// Pointer over the UI: hit-test order, CanvasGroup rules, button taps, and the pointer claim
// that keeps drag steering off touches that begin on a widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/ui_test_util.h"

namespace engine {
namespace {

using uitest::UITest;

// Operations that buttons call by name.
class TapTarget : public Component {
  BH_OBJECT(TapTarget, Component)
  int total = 0;
  int pings = 0;
  std::vector<std::string> said;
  // Set by the test whose button hides its own panel. It stays null in the others, which is why
  // Hide() checks it before use.
  Ref<GameObject> toHide;
  void Add(int n) { total += n; }
  void Ping() { ++pings; }
  void Say(std::string s) { said.push_back(std::move(s)); }
  void Hide() {
    if (toHide) toHide->SetActive(false);
  }
};
// Buttons find these operations by string, so the names must match the text given to ButtonWidget
// or put in onClick. "Purchase" must stay unregistered: the missing-operation test asks for it.
BH_REFLECT(TapTarget) {
  return TypeBuilder<TapTarget>("TapTarget")
      .Operation("Add", &TapTarget::Add)
      .Operation("Ping", &TapTarget::Ping)
      .Operation("Say", &TapTarget::Say)
      .Operation("Hide", &TapTarget::Hide)
      .Build();
}

// Reads the pointer the way the drag steering does, once per Update.
class SteeringProbe : public Component {
  BH_OBJECT(SteeringProbe, Component)
  int acceptedPresses = 0;
  std::vector<bool> overUI;  // per frame, for the pointer in general
  void Update() override {
    const bool over = Input::IsPointerOverUI();
    EXPECT_EQ(over, Input::IsPointerOverUI(0)) << "touch 0 is the primary pointer";
    overUI.push_back(over);
    // Tests the press edge and the claim in the same frame. Sliding onto or off a widget later
    // changes overUI but not this count.
    if (Input::GetPointerDown() && !over) ++acceptedPresses;
  }
};
BH_REFLECT(SteeringProbe) {
  return TypeBuilder<SteeringProbe>("SteeringProbe").Build();
}

class UIInputTest : public UITest {
 protected:
  // The canvas made here has order 0 and starts empty, so it gets in no one's way in tests that
  // build their own canvases.
  void SetUp() override {
    target = Make("Target")->AddComponent<TapTarget>();
    probe = Make("Probe")->AddComponent<SteeringProbe>();
    canvas = MakeCanvas("Canvas");
  }
  // Reads the newest sample, so it describes the last Step(). Before the first step there is no
  // sample and it gives false.
  bool LastOverUI() const { return !probe->overUI.empty() && probe->overUI.back(); }

  TapTarget* target = nullptr;
  SteeringProbe* probe = nullptr;
  Canvas* canvas = nullptr;
};

// No frame is stepped here: Raycast itself has to take in the widgets just made and each new
// sortingOrder.
TEST_F(UIInputTest, TopmostTargetWinsByCanvasOrderThenTreeOrder) {
  Canvas* top = MakeCanvas("Top", 5);
  Canvas* bottom = MakeCanvas("Bottom", 0);  // registered later, but sorted lower
  Image* topImage = ImageWidget("TopImage", *top, 0, 0, 100, 100);
  Image* bottomImage = ImageWidget("BottomImage", *bottom, 0, 0, 300, 300);
  // Spans 200 to 500 on both axes and overlaps BottomImage from 200 to 300. At (260, 260) both are
  // under the pointer, and the point lies outside Child, which ends at 250.
  Image* parent = ImageWidget("Parent", *bottom, 200, 200, 300, 300);
  Image* child = ImageWidget("Child", *parent, 0, 0, 50, 50);          // at (200, 200)
  Image* sibling = ImageWidget("Sibling", *bottom, 400, 400, 50, 50);  // later sibling

  EXPECT_EQ(ui.Raycast({50, 50}), topImage);
  EXPECT_EQ(ui.Raycast({150, 150}), bottomImage);
  EXPECT_EQ(ui.Raycast({260, 260}), parent) << "the later sibling covers the earlier";
  EXPECT_EQ(ui.Raycast({210, 210}), child) << "children draw over their parent";
  EXPECT_EQ(ui.Raycast({420, 420}), sibling);
  EXPECT_EQ(ui.Raycast({900, 600}), nullptr);

  // Order 10 now beats Top's 5, so the point that hit topImage at the start of the test goes to
  // the other canvas.
  bottom->sortingOrder = 10;
  EXPECT_EQ(ui.Raycast({50, 50}), bottomImage);
  // Equal orders: the canvas registered later is on top.
  top->sortingOrder = 10;
  EXPECT_EQ(ui.Raycast({50, 50}), bottomImage);
}

TEST_F(UIInputTest, PointerPassesThroughWhatIsNotATarget) {
  Image* back = ImageWidget("Back", *canvas, 0, 0, 500, 500);
  Image* front = ImageWidget("Front", *canvas, 0, 0, 500, 500);
  EXPECT_EQ(ui.Raycast({10, 10}), front);

  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  };
  auto* group = front->gameObject().AddComponent<CanvasGroup>();
  // Sets the starting state explicitly, so the first case's undo returns to exactly this and front
  // is the hit again.
  group->blocksRaycasts = true;
  const Case cases[] = {
      {"a CanvasGroup that does not block raycasts", [&] { group->blocksRaycasts = false; },
       [&] { group->blocksRaycasts = true; }},
      {"raycastTarget off", [&] { front->raycastTarget = false; },
       [&] { front->raycastTarget = true; }},
      {"an inactive object", [&] { front->gameObject().SetActive(false); },
       [&] { front->gameObject().SetActive(true); }},
      {"a disabled graphic", [&] { front->SetEnabled(false); }, [&] { front->SetEnabled(true); }},
  };
  // Each change is applied alone and then undone, so a case starts with front on top. Expecting
  // back rather than null shows that the pointer goes through to what lies behind.
  for (const Case& c : cases) {
    c.apply();
    EXPECT_EQ(ui.Raycast({10, 10}), back) << c.what;
    c.undo();
    EXPECT_EQ(ui.Raycast({10, 10}), front) << c.what << " undone";
  }

  // A group that blocks nothing lets the pointer through its whole subtree.
  auto* holder = Widget("Holder", *canvas, 0, 0, 500, 500)->AddComponent<CanvasGroup>();
  holder->blocksRaycasts = false;
  // As the last widget made, this image would win at (10, 10). Hitting front instead shows that
  // the group's setting reaches its descendants, not just its own object.
  ImageWidget("Inside", *holder, 0, 0, 100, 100);
  EXPECT_EQ(ui.Raycast({10, 10}), front);
}

TEST_F(UIInputTest, TapOnAButtonClicksOnceWithItsArgument) {
  // Covers x 100 to 300 and y 100 to 180, so the press, the move and the release below all land
  // inside it. The argument is stored as text and reaches Add(int) as 3.
  Button* button = ButtonWidget("Ok", *canvas, 100, 100, 200, 80, target, "Add", "3");
  button->onClick.push_back({target, "Say", "hello"});
  int events = 0;
  // Counts taps rather than calls: the two onClick entries run for one tap, while this listener is
  // told once.
  button->OnClickEvent.Add([&] { ++events; });

  Press(150, 120);
  EXPECT_EQ(target->total, 0) << "a press alone does not click";
  MoveTo(280, 170);  // still over the button
  ReleaseAt(290, 175);
  EXPECT_EQ(target->total, 3);
  EXPECT_EQ(target->said, std::vector<std::string>{"hello"});
  EXPECT_EQ(events, 1);
  Steps(3);
  EXPECT_EQ(target->total, 3) << "one tap, one click";
  EXPECT_EQ(probe->acceptedPresses, 0);
}

// A adds 1 and B adds 10, so a wrong total also tells which button clicked.
TEST_F(UIInputTest, PressAndReleaseMustMeetOnTheSameButton) {
  Button* a = ButtonWidget("A", *canvas, 100, 100, 100, 100, target, "Add", "1");
  ButtonWidget("B", *canvas, 300, 100, 100, 100, target, "Add", "10");
  (void)a;
  struct Case {
    const char* what;
    Vector2 press, release;
  };
  const Case cases[] = {
      {"released off every widget", {150, 150}, {700, 500}},
      {"released over another button", {150, 150}, {350, 150}},
      {"pressed off the UI, released over a button", {700, 500}, {150, 150}},
  };
  // The total is not reset between cases. It has to stay 0 throughout, and the final tap then
  // brings it to exactly 1.
  for (const Case& c : cases) {
    Press(c.press.x, c.press.y);
    // The pointer travels while still pressed, and Release() gives no position, so the touch ends
    // where this move left it.
    MoveTo(c.release.x, c.release.y);
    Release();
    EXPECT_EQ(target->total, 0) << c.what;
  }
  // Sliding off and back on before the release still taps.
  Press(150, 150);
  MoveTo(700, 500);
  MoveTo(160, 160);
  Release();
  EXPECT_EQ(target->total, 1);
}

// Follows one touch frame by frame. The claim is decided at the press and lasts through the
// release frame, so steering that reads the pointer on release still sees it as taken.
TEST_F(UIInputTest, PressOnAWidgetClaimsThePointerForTheWholeTouch) {
  ButtonWidget("Ok", *canvas, 100, 100, 200, 80, target, "Ping");
  Press(150, 120);
  EXPECT_TRUE(LastOverUI());
  EXPECT_TRUE(ui.pointerClaimed());
  MoveTo(800, 500);  // slid off the widget
  EXPECT_TRUE(LastOverUI()) << "the claim holds while the finger is down";
  EXPECT_TRUE(input.IsPointerOverUI(0));
  Release();
  EXPECT_TRUE(LastOverUI()) << "the touch ends in this frame, still claimed";
  // One more frame is needed, because the claim outlives the release by the rest of that frame.
  Step();
  EXPECT_FALSE(LastOverUI()) << "released off the widget: no longer over the UI";
  EXPECT_FALSE(input.IsPointerOverUI(InputSystem::kAnyPointer));
  EXPECT_EQ(probe->acceptedPresses, 0);
  EXPECT_EQ(target->pings, 0) << "released elsewhere";

  // The next touch off the UI is the steering's.
  Press(800, 500);
  EXPECT_FALSE(LastOverUI());
  EXPECT_EQ(probe->acceptedPresses, 1);
  // The rule holds in the other direction too: a touch that began off the UI stays unclaimed over
  // the button, and letting go there does not click it.
  MoveTo(150, 120);  // sliding onto a widget does not take the touch away
  EXPECT_FALSE(ui.pointerClaimed());
  Release();
  EXPECT_EQ(target->pings, 0);
}

TEST_F(UIInputTest, TapWithinOneFrameStillClicksAndIsClaimed) {
  ButtonWidget("Ok", *canvas, 100, 100, 200, 80, target, "Ping");
  // Both edges are fed before a single Step(), so the UI has to handle press and release in one
  // pass. The claim must also be up before components update, or the probe would count the press.
  input.FeedPointer(true, 150, 120);
  input.FeedPointer(false);
  Step();
  EXPECT_EQ(target->pings, 1);
  EXPECT_TRUE(LastOverUI());
  EXPECT_EQ(probe->acceptedPresses, 0);
}

// A button that cannot be clicked still covers what is behind it: the press is kept from the
// steering even though no operation runs.
TEST_F(UIInputTest, NonInteractableButtonsClaimButDoNotClick) {
  struct Case {
    const char* what;
    std::function<void(Button&, GameObject& panel)> apply;
  };
  const Case cases[] = {
      {"a CanvasGroup above is not interactable",
       [](Button&, GameObject& panel) { panel.AddComponent<CanvasGroup>()->interactable = false; }},
      {"its own CanvasGroup is not interactable",
       [](Button& b, GameObject&) {
         b.gameObject().AddComponent<CanvasGroup>()->interactable = false;
       }},
      {"the button is not interactable", [](Button& b, GameObject&) { b.interactable = false; }},
  };
  int made = 0;
  for (const Case& c : cases) {
    // The panel fills the canvas from its origin, so the button's position in the panel is also
    // its position on the canvas. It has no graphic of its own, so the hit comes from the button.
    GameObject* panel = Widget("Panel" + std::to_string(made++), *canvas, 0, 0, 1280, 720);
    Button* button = ButtonWidget("Ok", *panel->GetComponent<RectTransform>(), 100, 100, 200, 80,
                                  target, "Ping");
    c.apply(*button, *panel);
    Press(150, 120);
    EXPECT_TRUE(LastOverUI()) << c.what;
    Release();
    EXPECT_EQ(target->pings, 0) << c.what;
    EXPECT_EQ(probe->acceptedPresses, 0) << c.what;
    // Leaves just one active button at this spot when the next case builds its own.
    panel->SetActive(false);
  }
}

TEST_F(UIInputTest, PressOnAButtonsChildTapsTheButton) {
  Button* button = ButtonWidget("Ok", *canvas, 100, 100, 200, 80, target, "Add", "2");
  GameObject* label = Widget("Label", *button->GetComponent<RectTransform>(), 10, 10, 180, 60);
  label->AddComponent<Text>()->text = "OK";
  // The hit is the label, which has no Button. The tap below therefore has to find its button by
  // going up from the graphic that was hit.
  EXPECT_EQ(ui.Raycast({150, 150}), label->GetComponent<Text>());
  Press(150, 150);
  Release();
  EXPECT_EQ(target->total, 2);
}

// Hide() runs from inside the click and switches off the canvas that holds the button, while the
// button's list of calls is still being worked through.
TEST_F(UIInputTest, ClickThatHidesItsPanelIsSafe) {
  GameObject* panelObject = MakeInactive("Panel");
  panelObject->AddComponent<Canvas>()->sortingOrder = 1;
  panelObject->AddComponent<RectTransform>();
  panelObject->SetActive(true);
  Canvas* panel = panelObject->GetComponent<Canvas>();
  Button* close = ButtonWidget("Close", *panel, 100, 100, 100, 100, target, "Hide");
  // Must come after the Hide entry: it shows that the list goes on once the panel is inactive.
  close->onClick.push_back({target, "Ping", ""});
  target->toHide = panelObject;

  Press(150, 150);
  Release();
  EXPECT_FALSE(panelObject->activeSelf());
  EXPECT_EQ(target->pings, 1) << "the remaining calls still run";
  // With the panel hidden only the empty fixture canvas is left, so the same spot counts as off
  // the UI.
  EXPECT_EQ(ui.Raycast({150, 150}), nullptr);
  Press(150, 150);
  EXPECT_FALSE(LastOverUI());
}

// Entries 0 and 1 are broken in different ways and entry 2 is good. The index in each message is
// the entry's place in onClick, counted from 0.
TEST_F(UIInputTest, MissingTargetOrOperationIsLoggedNotFatal) {
  Button* button = ButtonWidget("Buy", *canvas, 100, 100, 100, 100, target, "Purchase", "1");
  button->onClick.push_back({nullptr, "Ping", ""});
  button->onClick.push_back({target, "Ping", ""});
  Press(150, 150);
  Release();
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "ui: Button on 'Buy': onClick[0]: TapTarget has no operation "
                             "'Purchase'"));
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "ui: Button on 'Buy': onClick[1]: no target for "
                             "'Ping'"));
  // A broken entry is passed over and does not stop the ones after it.
  EXPECT_EQ(target->pings, 1);
}

}  // namespace
}  // namespace engine
