// Rect layout: anchors, pivot and offsets; nesting; screen scaling by height; Transform scale;
// world-space canvases; configuration errors.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "engine/ui/ui_layout.h"
#include "tests/engine/ui/ui_test_util.h"

namespace engine {
namespace {

using uitest::UITest;

// One row of the table. The name doubles as the test's name, so it must still be unique once
// punctuation and spaces become underscores.
struct LayoutCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  UIRect expected;
};

// Parent rect (100, 50, 400, 200) throughout.
const LayoutCase kLayoutCases[] = {
    {"point at centre, centred pivot",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 40},
     {250, 130, 100, 40}},
    {"point at centre, pivot and offset",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 1},
     {10, -5},
     {100, 40},
     {310, 105, 100, 40}},
    {"point at top-right, top-right pivot",
     {1, 1},
     {1, 1},
     {1, 1},
     {-8, -8},
     {60, 30},
     {432, 212, 60, 30}},
    {"stretch both with insets",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -40},
     {110, 70, 380, 160}},
    {"stretch both, offset pivot moves it",
     {0, 0},
     {1, 1},
     {0, 0},
     {5, 7},
     {0, 0},
     {105, 57, 400, 200}},
    {"stretch across the bottom, fixed height",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 10},
     {-40, 30},
     {120, 60, 360, 30}},
    {"stretch over the left half",
     {0, 0},
     {0.5f, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {100, 50, 200, 200}},
};

class LayoutRectTest : public ::testing::TestWithParam<LayoutCase> {};

// Size is the anchor span plus sizeDelta. The pivot goes to its place between the anchors, moved
// by anchoredPosition. For "point at centre, pivot and offset" the anchor is (300, 150), so x =
// 300 + 10 - 0 × 100 = 310 and y = 150 - 5 - 1 × 40 = 105. For "stretch both with insets" the
// width is 400 - 20 = 380 and x = 300 - 190 = 110.
TEST_P(LayoutRectTest, PlacesTheRectInItsParent) {
  const LayoutCase& c = GetParam();
  const UIRect r = LayoutRect(c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta,
                              UIRect{100, 50, 400, 200});
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutRectTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // Test names may hold just letters, digits and underscores. The cast
                           // matters because isalnum is undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(UITest, NestedRectsLayOutInsideTheirParents) {
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* panel = Make("Panel", &canvas->gameObject());
  auto* panelRt = panel->AddComponent<RectTransform>();
  panelRt->anchorMin = {0, 0};
  panelRt->anchorMax = {1, 1};
  panelRt->sizeDelta = {-80, -120};  // 40 and 60 inset on each side
  GameObject* badge = Make("Badge", panel);
  auto* badgeRt = badge->AddComponent<RectTransform>();
  // Pins the badge's top-right corner to the panel's, which is at (1240, 660). With the offset of
  // -10 the corner is at (1230, 650), and taking off the size of 50 × 20 gives (1180, 630).
  badgeRt->anchorMin = badgeRt->anchorMax = badgeRt->pivot = {1, 1};
  badgeRt->anchoredPosition = {-10, -10};
  badgeRt->sizeDelta = {50, 20};
  GameObject* label = Make("Label", badge);
  auto* labelRt = label->AddComponent<RectTransform>();
  labelRt->anchorMin = {0, 0};
  labelRt->anchorMax = {1, 1};
  // Stretched over the badge and 4 smaller on each axis, so 2 in from every side: 1180 + 2 = 1182
  // and 50 - 4 = 46.
  labelRt->sizeDelta = {-4, -4};

  // The rect fields are results that layout writes, so a frame has to run before they are read.
  // They are in canvas units, not relative to the parent.
  Step();
  EXPECT_RECT(canvas->GetComponent<RectTransform>()->rect, 0, 0, 1280, 720);
  EXPECT_RECT(panelRt->rect, 40, 60, 1200, 600);
  EXPECT_RECT(badgeRt->rect, 1180, 630, 50, 20);
  EXPECT_RECT(labelRt->rect, 1182, 632, 46, 16);

  // Moving the parent moves the subtree in the next layout.
  panelRt->anchoredPosition = {100, 0};
  Step();
  // Moves by the panel's 100 although the label's own fields are untouched. It now ends at 1328,
  // past the canvas edge at 1280, and is not clamped.
  EXPECT_RECT(labelRt->rect, 1282, 632, 46, 16);
}

// The canvas is always 720 units high here, and its width follows the screen's shape. For 1080 ×
// 1920 one unit is 1920 / 720 = 2.667 pixels, so the width is 1080 / 2.667 = 405 units.
struct ScreenCase {
  int width, height;
  Vector2 canvasSize;  // canvas units
};

class ScreenScalingTest : public UITest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenScalingTest, CanvasMatchesTheReferenceHeight) {
  const ScreenCase& c = GetParam();
  input.SetScreenSize(c.width, c.height);
  Canvas* canvas = MakeCanvas("Canvas", 0, {1280, 720});
  // A centred 200 × 100 button.
  GameObject* go = Make("Button", &canvas->gameObject());
  auto* rt = go->AddComponent<RectTransform>();
  // Anchors and pivot keep their defaults, which centre the button: its bottom edge is at 360 - 50
  // = 310 whatever the screen.
  rt->sizeDelta = {200, 100};
  go->AddComponent<Image>();
  Step();

  EXPECT_RECT(canvas->GetComponent<RectTransform>()->rect, 0, 0, c.canvasSize.x, c.canvasSize.y);
  EXPECT_RECT(rt->rect, c.canvasSize.x / 2 - 100, 310, 200, 100);
  // Hit testing works in screen pixels: the button spans 200 × k by 100 × k pixels.
  const float k = c.height / 720.0f;
  const float cx = c.width / 2.0f, cy = c.height / 2.0f;
  // The probes lie 5 units inside or outside the button's edges, which are 100 and 50 units from
  // the centre. At 1920 × 1080, k is 1.5: the right edge is 150 pixels out, and the probes are at
  // 142.5 and 157.5.
  EXPECT_NE(ui.Raycast({cx + 95 * k, cy + 45 * k}), nullptr);
  EXPECT_EQ(ui.Raycast({cx + 105 * k, cy}), nullptr);
  EXPECT_EQ(ui.Raycast({cx, cy + 55 * k}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenScalingTest,
    ::testing::Values(ScreenCase{1280, 720, {1280, 720}}, ScreenCase{1920, 1080, {1280, 720}},
                      ScreenCase{2560, 720, {2560, 720}}, ScreenCase{1080, 1920, {405, 720}}),
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST_F(UITest, TransformScaleScalesTheSubtreeAboutThePivot) {
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* panel = Widget("Panel", *canvas, 100, 100, 200, 100);
  panel->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  // Widget() uses a bottom-left pivot, so moving the pivot to the middle needs a new position to
  // keep the panel where it was.
  panel->GetComponent<RectTransform>()->anchoredPosition = {200, 150};  // centre (200, 150)
  GameObject* child = Widget("Child", *panel->GetComponent<RectTransform>(), 0, 0, 20, 10);
  panel->transform().SetLocalScale({2, 0.5f, 1});
  Step();
  // Width 200 × 2 = 400 and height 100 × 0.5 = 50, both about (200, 150): x = 200 - 200 = 0 and y
  // = 150 - 25 = 125.
  EXPECT_RECT(panel->GetComponent<RectTransform>()->rect, 0, 125, 400, 50);
  // The child sits at the panel's bottom-left corner, scaled with it.
  EXPECT_RECT(child->GetComponent<RectTransform>()->rect, 0, 125, 40, 5);
}

TEST_F(UITest, WorldSpaceCanvasLaysOutAroundItsOriginAndIsNotHit) {
  GameObject* go = MakeInactive("Sign");
  auto* canvas = go->AddComponent<Canvas>();
  // Set while the object is inactive, so the canvas is already world-space when it becomes
  // enabled.
  canvas->renderMode = Canvas::RenderMode::WorldSpace;
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = {200, 100};
  go->SetActive(true);
  GameObject* label = Make("Label", go);
  auto* labelRt = label->AddComponent<RectTransform>();
  labelRt->anchorMin = {0, 0};
  labelRt->anchorMax = {1, 1};
  labelRt->sizeDelta = {-20, -20};
  label->AddComponent<Image>();
  Step();
  // The size comes from sizeDelta rather than the screen, and the canvas origin is the centre of
  // the rect: -200 / 2 = -100.
  EXPECT_RECT(rt->rect, -100, -50, 200, 100);
  EXPECT_RECT(labelRt->rect, -90, -40, 180, 80);
  // (0, 0) lies inside the label in canvas units and (640, 360) is the middle of the screen.
  // Neither reading of the point may give a hit.
  EXPECT_EQ(ui.Raycast({0, 0}), nullptr);
  EXPECT_EQ(ui.Raycast({640, 360}), nullptr);
}

TEST_F(UITest, ObjectWithoutRectTransformIsReportedOnceAndSkipped) {
  Canvas* canvas = MakeCanvas("Hud");
  Image* fine = ImageWidget("Fine", *canvas, 0, 0, 100, 100);
  GameObject* stray = Make("Stray", &canvas->gameObject());
  // Laid out, this later image would be the top hit.
  GameObject* below = Make("Below", stray);
  auto* belowRt = below->AddComponent<RectTransform>();
  belowRt->anchorMin = {0, 0};
  belowRt->anchorMax = {1, 1};
  belowRt->sizeDelta = {0, 0};
  below->AddComponent<Image>();
  // Several frames, because a report made in each layout pass would show up as a count above 1.
  Steps(5);

  const std::string line =
      "ui: 'Hud/Stray' is inside a Canvas but has no RectTransform; it and its children are "
      "not laid out or drawn";
  EXPECT_EQ(log().Count(line), 1);
  // Below fills its parent and comes later in the tree, so hitting Fine proves that the whole
  // branch under Stray was left out.
  EXPECT_EQ(ui.Raycast({5, 5}), fine);
}

using UIInstallTest = testkit::WorldTest;

// Built on the plain world fixture, since UITest installs the UI system before a test can create
// anything.
TEST_F(UIInstallTest, CanvasesRegisterWhileEnabled) {
  // A canvas enabled before the system exists is picked up by Install.
  GameObject* go = MakeInactive("Early");
  go->AddComponent<Canvas>();
  GameObject* widget = Make("Widget", go);
  widget->AddComponent<RectTransform>()->sizeDelta = {100, 100};
  widget->AddComponent<Image>();
  go->SetActive(true);
  UISystem& fresh = UISystem::Install(world());
  // The widget is centred by default, so the middle of the 1280 × 720 screen is on it.
  EXPECT_NE(fresh.Raycast({640, 360}), nullptr);

  // Disabling the component and deactivating its object are separate ways out of the system. Both
  // have to take effect at the next Raycast, with no frame in between.
  go->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(fresh.Raycast({640, 360}), nullptr);
  go->GetComponent<Canvas>()->SetEnabled(true);
  EXPECT_NE(fresh.Raycast({640, 360}), nullptr);
  go->SetActive(false);
  EXPECT_EQ(fresh.Raycast({640, 360}), nullptr);
}

}  // namespace
}  // namespace engine
