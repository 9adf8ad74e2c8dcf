// What the canvases draw, without GL: units, alpha, order.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ui_draw_list.h"
#include "tests/engine/ui/ui_test_util.h"

namespace engine {
namespace {

using uitest::UITest;

// The identity: world positions are also view positions.
const Matrix4 kNoView{1.0f};

// The default viewport matches the 1280 × 720 layout, so one canvas unit is one pixel unless a
// test passes another size.
class UIDrawListTest : public UITest {
 protected:
  const UIDrawList& Build(int width = 1280, int height = 720, const Matrix4& view = kNoView) {
    return ui.BuildDrawList(width, height, view);
  }
};

TEST_F(UIDrawListTest, ScreenItemsAreInViewportPixels) {
  Canvas* canvas = MakeCanvas("Hud");
  auto* label = Widget("Cash", *canvas, 100, 100, 200, 50)->AddComponent<Text>();
  label->text = "120";
  label->fontSize = 32;
  label->outlineWidth = 2;
  label->bold = false;
  label->alignment = Text::Alignment::Right;
  label->verticalAlignment = Text::VerticalAlignment::Top;
  label->color = {1, 0.9f, 0.2f, 1};
  Image* circle = ImageWidget("Level", *canvas, 10, 600, 100, 100);
  circle->sprite = "circle";
  circle->fillMethod = Image::FillMethod::Radial360;
  circle->fillAmount = 0.3f;
  Image* panel = ImageWidget("Panel", *canvas, 400, 400, 300, 200);
  panel->sprite = "panel";

  // 1920 × 1080 shows the 1280 × 720 layout at 1.5 pixels per unit.
  const UIDrawList& list = Build(1920, 1080);
  ASSERT_EQ(list.canvases().size(), 1u);
  ASSERT_EQ(list.items().size(), 3u);
  const UIDrawItem& text = list.items()[0];
  EXPECT_EQ(text.kind, UIDrawItem::Kind::Text);
  // Position and size both scale: 100 becomes 150, 200 becomes 300 and 50 becomes 75.
  EXPECT_EQ(text.rect, (UIRect{150, 150, 300, 75}));
  EXPECT_EQ(text.text, "120");
  // Font size and outline are lengths as well, so 32 gives 48 and an outline of 2 gives 3.
  EXPECT_FLOAT_EQ(text.fontSize, 48);
  EXPECT_FLOAT_EQ(text.outlineWidth, 3);
  EXPECT_FALSE(text.bold);
  EXPECT_EQ(text.align, UITextAlign::Right);
  EXPECT_EQ(text.verticalAlign, UITextVerticalAlign::Top);
  EXPECT_EQ(text.color, label->color);

  const UIDrawItem& fill = list.items()[1];
  EXPECT_EQ(fill.kind, UIDrawItem::Kind::Image);
  EXPECT_EQ(fill.sprite, "circle");
  EXPECT_EQ(fill.fillMethod, UIFillMethod::Radial360);
  // The fill amount is a fraction of the picture and must not be scaled.
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.3f);
  // From 10, 600 and a size of 100, each times 1.5.
  EXPECT_EQ(fill.rect, (UIRect{15, 900, 150, 150}));
  EXPECT_FLOAT_EQ(list.items()[2].cornerRadius, UIDrawList::kPanelRadius * 1.5f)
      << "a panel without its own radius gets the default, scaled";
}

TEST_F(UIDrawListTest, CanvasGroupAlphaMultipliesDownTheTree) {
  Canvas* canvas = MakeCanvas("Hud");
  GameObject* outer = Widget("Outer", *canvas, 0, 0, 500, 500);
  // The group's alpha applies to graphics on its own object as well as to those below it, which is
  // why Outer carries an image too.
  auto* outerGroup = outer->AddComponent<CanvasGroup>();
  outerGroup->alpha = 0.5f;
  Image* outerImage = outer->AddComponent<Image>();
  GameObject* inner = Widget("Inner", *outer->GetComponent<RectTransform>(), 0, 0, 100, 100);
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* text = inner->AddComponent<Text>();
  text->text = "x";
  text->color = {1, 1, 1, 0.8f};
  text->outlineColor = {0, 0, 0, 1};
  ImageWidget("Plain", *canvas, 0, 0, 10, 10);

  const UIDrawList& list = Build();
  ASSERT_EQ(list.items().size(), 3u);
  EXPECT_FLOAT_EQ(list.items()[0].color.a, 0.5f);
  // The text's own 0.8 times 0.5 from Inner and 0.5 from Outer gives 0.2; the outline starts at 1
  // and gives 0.25.
  EXPECT_FLOAT_EQ(list.items()[1].color.a, 0.2f);
  EXPECT_FLOAT_EQ(list.items()[1].outlineColor.a, 0.25f);
  EXPECT_FLOAT_EQ(list.items()[1].color.r, 1.0f) << "alpha only";
  EXPECT_FLOAT_EQ(list.items()[2].color.a, 1.0f) << "outside the groups";

  // A group at alpha 0 hides its subtree; one disabled counts for nothing.
  outerGroup->alpha = 0;
  // Only Plain is left: items that come out fully transparent are dropped from the list, not kept
  // with alpha 0.
  EXPECT_EQ(Build().items().size(), 1u);
  outerGroup->SetEnabled(false);
  // Outer's image is back at its own alpha. Item 0 is that image because a parent is listed before
  // its children.
  EXPECT_FLOAT_EQ(Build().items()[0].color.a, 1.0f);
  EXPECT_EQ(Build().items()[0].objectName, outerImage->Name());
}

TEST_F(UIDrawListTest, WorldCanvasesFarFirstThenScreenCanvasesByOrder) {
  // The object stays inactive until its render mode and position are set, so the canvas first
  // becomes active as a world canvas.
  auto worldCanvas = [&](const char* name, float z) {
    GameObject* go = MakeInactive(name);
    go->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
    go->AddComponent<RectTransform>();
    go->transform().SetPosition({0, 0, z});
    go->SetActive(true);
    ImageWidget(std::string(name) + "Image", *go->GetComponent<Canvas>(), 0, 0, 10, 10);
    return go;
  };
  // The canvases are made in the order Front, Back, Near, Far, the exact reverse of the expected
  // drawing order, so a list in creation order would fail.
  Canvas* front = MakeCanvas("Front", 3);
  ImageWidget("FrontImage", *front, 0, 0, 10, 10);
  Canvas* back = MakeCanvas("Back", -1);
  ImageWidget("BackImage", *back, 0, 0, 10, 10);
  worldCanvas("Near", 2);
  GameObject* far = worldCanvas("Far", 20);
  // A bare Graphic is an invisible hit area: it is not drawn.
  Widget("HitArea", *back, 0, 0, 50, 50)->AddComponent<Graphic>();

  // Camera at the origin looking along +z: view depth is z.
  const UIDrawList& list = Build();
  std::vector<std::string> names;
  for (const UIDrawItem& item : list.items())
    names.emplace_back(item.objectName);
  // The world canvases come first, depth 20 before depth 2, so that nearer ones cover farther
  // ones; then the screen canvases with order -1 before order 3. HitArea is missing, though its
  // canvas is drawn.
  EXPECT_EQ(names, (std::vector<std::string>{"FarImage", "NearImage", "BackImage", "FrontImage"}));
  ASSERT_EQ(list.canvases().size(), 4u);
  EXPECT_TRUE(list.canvases()[0].worldSpace);
  // A world canvas carries its object's matrix, which places its items in the scene.
  EXPECT_EQ(list.canvases()[0].model, far->transform().localToWorldMatrix());
  EXPECT_FALSE(list.canvases()[3].worldSpace);
}

TEST_F(UIDrawListTest, TransformScaleScalesTextSize) {
  Canvas* canvas = MakeCanvas("Hud");
  GameObject* go = Widget("Bounce", *canvas, 100, 100, 200, 50);
  auto* text = go->AddComponent<Text>();
  text->text = "Full";
  text->fontSize = 30;
  // The scale is on the text's own transform and the viewport is at one pixel per unit, so 30
  // times 1.2 gives 36.
  go->transform().SetLocalScale({1.2f, 1.2f, 1});
  EXPECT_FLOAT_EQ(Build().items()[0].fontSize, 36);
}

}  // namespace
}  // namespace engine
