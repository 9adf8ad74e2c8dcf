// Skipped UI passes: every change shows in the next pass (the kept tree and draw list equal a
// fresh build), and a pass over unchanged canvases builds nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_tree.h"
#include "tests/engine/ui/ui_describe.h"
#include "tests/engine/ui/ui_test_util.h"

namespace engine {
namespace {

using uitest::UITest;

// A HUD with a panel (group, label, button), a radial fill and a top canvas; two world-space
// order panels in front of a camera at the origin looking along +z (view depth is z).
class UIPassStampTest : public UITest {
 public:
  // Open to the table of changes below.
  using UITest::ImageWidget;
  using UITest::input;
  using UITest::ui;
  using UITest::Widget;
  using WorldTest::Make;
  using WorldTest::Step;
  using WorldTest::world;

  // The base class's input and ui members are already initialised when this body runs, so canvases
  // can be built here and not in SetUp().
  UIPassStampTest() {
    hud = MakeCanvas("Hud");
    panel = Widget("Panel", *hud, 100, 100, 400, 300);
    group = panel->AddComponent<CanvasGroup>();
    panelImage = panel->AddComponent<Image>();
    panelImage->sprite = "panel";
    auto& panelRect = *panel->GetComponent<RectTransform>();
    label = Widget("Label", panelRect, 10, 200, 300, 60)->AddComponent<Text>();
    label->text = "12";
    button = ButtonWidget("Button", panelRect, 10, 10, 120, 60);
    buttonImage = button->GetComponent<Image>();
    fill = ImageWidget("Fill", *hud, 900, 500, 100, 100);
    fill->sprite = "circle";
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->fillAmount = 0.25f;
    top = MakeCanvas("Top", 1);
    ImageWidget("Badge", *top, 0, 0, 50, 50);
    // Has a rect but no graphic, so it draws nothing until the "component added" case gives it a
    // Text.
    bare = Widget("Bare", *top, 60, 0, 30, 30);
    // Depths 10 and 20 put OrderA in front of OrderB. The camera cases depend on that order.
    orderA = WorldCanvas("OrderA", 10);
    orderB = WorldCanvas("OrderB", 20);
  }

  // Everything the canvas needs is set while it is inactive, so it is enabled as a complete
  // world-space canvas. The text child is added afterwards.
  GameObject* WorldCanvas(const char* name, float z) {
    GameObject* go = MakeInactive(name);
    go->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
    go->AddComponent<RectTransform>()->sizeDelta = {200, 100};
    go->transform().SetPosition({0, 0, z});
    go->SetActive(true);
    Widget(std::string(name) + "Count", *go->GetComponent<Canvas>(), 0, 0, 200, 100)
        ->AddComponent<Text>()
        ->text = "3/8";
    return go;
  }

  // What the system keeps for the next pass, and what a pass from scratch gives now.
  std::string Kept() {
    ui.BeginFrame();
    // The hit is not used. The call makes the system bring its tree up to date before the tree is
    // described, as Raycast lays out whatever has changed.
    ui.Raycast({0, 0});
    return uitest::Describe(ui.tree(), ui.BuildDrawList(width, height, view));
  }
  // Takes the same size, dpi and view as Kept(), so a difference between the two strings means
  // that something stale was kept.
  std::string Fresh() {
    return uitest::DescribeFreshPass(ui, width, height, input.screenDpi(), view);
  }

  // Handed straight to the draw list and the fresh pass. A change can alter them without telling
  // the input system.
  int width = 1280, height = 720;
  Matrix4 view{1.0f};
  Canvas* hud = nullptr;
  Canvas* top = nullptr;
  GameObject* panel = nullptr;
  CanvasGroup* group = nullptr;
  Image* panelImage = nullptr;
  Text* label = nullptr;
  Button* button = nullptr;
  Image* buttonImage = nullptr;
  Image* fill = nullptr;
  GameObject* bare = nullptr;
  GameObject* orderA = nullptr;
  GameObject* orderB = nullptr;
};

struct Change {
  const char* name;
  // Gets the fixture as an argument because the table is built once, before any test's fixture
  // exists.
  std::function<void(UIPassStampTest&)> apply;
  bool relayout;  // the layout reads it (else only the draw list does)
};

// GoogleTest finds this by argument type and prints the name in failures instead of the raw bytes
// of the struct.
void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

// A static inside a function is built on first use, so it is ready when the suite below is
// instantiated during static initialisation.
const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"text", [](UIPassStampTest& t) { t.label->text = "13"; }, false},
      {"text grows", [](UIPassStampTest& t) { t.label->text = "a much longer cash text"; }, false},
      {"text size", [](UIPassStampTest& t) { t.label->fontSize = 40; }, false},
      {"text colour",
       [](UIPassStampTest& t) {
         t.label->SetColor({1, 0, 0, 1});
       },
       false},
      {"text outline",
       [](UIPassStampTest& t) {
         t.label->outlineColor = {1, 1, 1, 1};
       },
       false},
      {"text alignment", [](UIPassStampTest& t) { t.label->alignment = Text::Alignment::Left; },
       false},
      {"fill", [](UIPassStampTest& t) { t.fill->fillAmount = 0.5f; }, false},
      {"sprite", [](UIPassStampTest& t) { t.buttonImage->sprite = "circle"; }, false},
      {"corner radius", [](UIPassStampTest& t) { t.panelImage->cornerRadius = 4; }, false},
      {"object renamed", [](UIPassStampTest& t) { t.fill->gameObject().SetName("Level"); }, false},
      {"inactive", [](UIPassStampTest& t) { t.label->gameObject().SetActive(false); }, true},
      {"graphic disabled", [](UIPassStampTest& t) { t.fill->SetEnabled(false); }, true},
      {"button disabled", [](UIPassStampTest& t) { t.button->SetEnabled(false); }, true},
      {"group alpha", [](UIPassStampTest& t) { t.group->alpha = 0.5f; }, true},
      {"group interactable", [](UIPassStampTest& t) { t.group->interactable = false; }, true},
      {"group blocks raycasts", [](UIPassStampTest& t) { t.group->blocksRaycasts = false; }, true},
      {"anchored position",
       [](UIPassStampTest& t) { t.panel->GetComponent<RectTransform>()->anchoredPosition.x = 150; },
       true},
      {"size", [](UIPassStampTest& t) { t.panel->GetComponent<RectTransform>()->sizeDelta.y = 90; },
       true},
      {"anchors",
       [](UIPassStampTest& t) {
         auto* rt = t.panel->GetComponent<RectTransform>();
         // Both anchors move together, so the size stays 400 × 300 and only the position changes:
         // the corner goes from (100, 100) to (740, 460).
         rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
       },
       true},
      {"pivot",
       [](UIPassStampTest& t) {
         // The same anchoredPosition now places the top-right corner, so the rect's corner moves
         // to (100 - 400, 100 - 300) = (-300, -200).
         t.panel->GetComponent<RectTransform>()->pivot = {1, 1};
       },
       true},
      {"scale",
       [](UIPassStampTest& t) {
         t.panel->transform().SetLocalScale({1.2f, 1.2f, 1});
       },
       true},
      {"parent",
       [](UIPassStampTest& t) { t.fill->transform().SetParent(&t.panel->transform(), false); },
       true},
      {"sibling order", [](UIPassStampTest& t) { t.button->transform().SetAsFirstSibling(); },
       true},
      {"child added", [](UIPassStampTest& t) { t.ImageWidget("New", *t.top, 60, 0, 10, 10); },
       true},
      {"child destroyed",
       [](UIPassStampTest& t) {
         // Destruction waits for the end of the frame, so without the step the object would still
         // be there when the next pass is compared.
         t.world().Destroy(&t.fill->gameObject());
         t.Step();  // gone at the end of the frame
       },
       true},
      {"component added", [](UIPassStampTest& t) { t.bare->AddComponent<Text>()->text = "new"; },
       true},
      {"component destroyed", [](UIPassStampTest& t) { t.world().Destroy(t.buttonImage); }, true},
      {"screen rotated",
       [](UIPassStampTest& t) {
         // On a 720 × 1280 screen a unit is 1280 / 720 = 1.778 pixels, so the canvases narrow from
         // 1280 to 405 units.
         t.width = 720;
         t.height = 1280;
       },
       true},
      {"dpi",
       [](UIPassStampTest& t) {
         t.hud->referenceDpi = 220;
         // Takes in the new referenceDpi first. What is left for the measured pass is then the
         // screen's dpi alone, which is not a field of any canvas.
         t.Kept();
         t.input.SetScreenDpi(500);
       },
       true},
      {"sorting order", [](UIPassStampTest& t) { t.top->sortingOrder = -1; }, true},
      {"reference resolution",
       [](UIPassStampTest& t) {
         t.hud->referenceResolution = {1920, 1080};
       },
       true},
      {"canvas disabled", [](UIPassStampTest& t) { t.top->SetEnabled(false); }, true},
      {"canvas object inactive", [](UIPassStampTest& t) { t.orderA->SetActive(false); }, true},
      {"world canvas moved",
       [](UIPassStampTest& t) {
         // Rects are in the canvas's own units, so moving the canvas in the world leaves the
         // layout as it is and affects just how it is drawn.
         t.orderA->transform().SetPosition({1, 0, 10});
       },
       false},
      {"world canvas parent moved",
       [](UIPassStampTest& t) {
         GameObject* site = t.Make("Site");
         t.orderB->transform().SetParent(&site->transform());
         // Absorbs the new parent, so the measured change is the parent's rotation alone. The
         // canvas's own transform is not written, yet its place in the world changes.
         t.Kept();
         site->transform().SetLocalRotation(math::Euler(0, 30, 0));
       },
       false},
      {"camera turned round",  // the far panel is now the near one
       [](UIPassStampTest& t) { t.view = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)); }, false},
  };
  return changes;
}

TEST_F(UIPassStampTest, UnchangedCanvasesAreNotBuiltAgain) {
  const std::string first = Kept();
  // Kept and fresh output must agree before anything else, or the comparisons in the loop would be
  // against a wrong start.
  ASSERT_EQ(first, Fresh());
  const uint64_t layouts = ui.layoutPasses(), builds = ui.drawListBuilds();
  for (int frame = 0; frame < 5; ++frame) {
    // Text rewritten with its own value, the same scale set again, the camera moving without
    // passing one panel behind the other: nothing drawn changes.
    label->text = std::string("12");
    panel->transform().SetLocalScale({1, 1, 1});
    // Depths become 11 and 21, so OrderA stays in front, while x drifts from 0 to 0.4 over the
    // five frames.
    view = glm::translate(Matrix4(1.0f), Vector3(0.1f * frame, 0, 1));
    Step();
    EXPECT_EQ(Kept(), first);
  }
  // Counts the passes from the five steps as well as those from Kept(), so neither route may
  // rebuild.
  EXPECT_EQ(ui.layoutPasses(), layouts);
  EXPECT_EQ(ui.drawListBuilds(), builds);
}

class UIPassChangeTest : public UIPassStampTest, public ::testing::WithParamInterface<Change> {};

TEST_P(UIPassChangeTest, ShowsInTheNextPass) {
  const Change& change = GetParam();
  const std::string before = Kept();
  ASSERT_EQ(before, Fresh());
  change.apply(*this);
  // Read after the change is applied, so passes that the change itself runs, through Step() or
  // Kept(), are not counted.
  const uint64_t layouts = ui.layoutPasses(), builds = ui.drawListBuilds();
  const std::string after = Kept();
  EXPECT_NE(after, before) << "the change is not visible in a pass from scratch either";
  EXPECT_EQ(after, Fresh());
  // Checks both ways: a change the layout reads must cause a pass, and one it does not read must
  // not. A new row needs the right flag, not just a visible effect.
  EXPECT_EQ(ui.layoutPasses() > layouts, change.relayout);
  EXPECT_GT(ui.drawListBuilds(), builds);
}

INSTANTIATE_TEST_SUITE_P(Changes, UIPassChangeTest, ::testing::ValuesIn(Changes()),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           // Drops everything but letters and digits, so "group alpha" becomes
                           // "groupalpha". Names in the table must still differ after that.
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// Draw items refer to the label's characters rather than holding a copy. Comparing the text by
// value is therefore not enough: a kept item would point into freed memory.
TEST_F(UIPassStampTest, EqualTextInANewBufferIsDrawnFromTheNewOne) {
  // Long enough to be stored on the heap. A short string may keep its letters inside the object,
  // and then its address would not change.
  label->text = "a text too long to sit inside the string itself";
  Kept();
  const uint64_t builds = ui.drawListBuilds();
  label->text = std::string(label->text);  // same letters, the old buffer freed
  const UIDrawList& list = ui.BuildDrawList(width, height, view);
  EXPECT_GT(ui.drawListBuilds(), builds);
  bool found = false;
  for (const UIDrawItem& item : list.items()) {
    if (item.objectName != "Label") continue;
    found = true;
    EXPECT_EQ(item.text.data(), label->text.data());
  }
  // Without this the test would pass when the list has no item for the label, since the loop would
  // check nothing.
  EXPECT_TRUE(found);
}

TEST_F(UIPassStampTest, HitTestFollowsEveryFrameWithoutRebuilding) {
  Kept();
  const uint64_t layouts = ui.layoutPasses();
  // Over the button, over the panel behind it, then off the UI.
  const struct {
    Vector2 pointer;
    // The button covers (110, 110) to (230, 170) and the panel (100, 100) to (500, 400). The
    // second point is right of the label, which ends at x = 410, so the panel's image is the hit
    // there.
    Graphic* hovered;
  } frames[] = {{{150, 130}, buttonImage}, {{450, 350}, panelImage}, {{700, 50}, nullptr}};
  for (const auto& f : frames) {
    input.FeedPointerMove(f.pointer.x, f.pointer.y);
    Step();
    EXPECT_EQ(ui.hovered(), f.hovered) << f.pointer.x << "," << f.pointer.y;
  }
  // Moving the pointer is no reason for a layout: each frame's hit test runs against the tree
  // already kept.
  EXPECT_EQ(ui.layoutPasses(), layouts);
  // A raycast target switched off is passed through at once, though nothing is laid out again.
  buttonImage->raycastTarget = false;
  input.FeedPointerMove(150, 130);
  Step();
  // The flag is read from the graphic at hit time, not from a copy made at layout, so the change
  // works with the same kept tree.
  EXPECT_EQ(ui.hovered(), panelImage);
  EXPECT_EQ(ui.layoutPasses(), layouts);
}

}  // namespace
}  // namespace engine
