// Canvases drawn through the renderer into the shared offscreen context; skipped without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/icons.h"
#include "tests/engine/ui/ui_gl_env.h"
#include "tests/engine/ui/ui_test_util.h"

namespace engine {
namespace {

using uitest::Distance;
using uitest::Expected;
using uitest::Frame;

// Black keeps the arithmetic simple: blending a colour over it at some alpha just multiplies the
// colour by that alpha.
const Color kBackdrop{0, 0, 0};
const Color kWhite{1, 1, 1};

// Pixels brighter than the backdrop: their bounding box.
struct Ink {
  // The box starts inside out, so the first pixel found sets all four sides; if none is found,
  // maxX stays -1 and Any is false.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  bool Any() const { return maxX >= 0; }
};

Ink FindInk(const Frame& f) {
  Ink ink;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      // Distance is the largest difference in one channel, so pixels less than 100 levels from the
      // backdrop are skipped, such as the faint edges of glyphs.
      if (Distance(f.At(x, y), Expected(kBackdrop)) < 100) continue;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
    }
  }
  return ink;
}

class UIDrawTest : public uitest::UITest {
 protected:
  void SetUp() override {
    // This has to come first: the viewport sizes below are read through the GL context, which is
    // null when there is no GL.
    BH_REQUIRE_UI_GL();
    width = uitest::ViewportWidth();
    height = uitest::ViewportHeight();
    // One canvas unit per pixel.
    canvas = MakeCanvas("Hud", 0, {static_cast<float>(width), static_cast<float>(height)});
  }
  // GoogleTest calls this even after SetUp has skipped the test, so it can run with nothing drawn.
  void TearDown() override { ui.ReleaseGraphics(); }
  Frame Draw(const uitest::View& view = {}) { return uitest::DrawUI(ui, kBackdrop, view); }

  int width = 0, height = 0;
  Canvas* canvas = nullptr;
};

TEST_F(UIDrawTest, TextIsDrawnInsideItsRect) {
  const UIRect rect{60, 60, 136, 70};
  auto* text =
      Widget("Label", *canvas, rect.x, rect.y, rect.width, rect.height)->AddComponent<Text>();
  text->text = "HHH";
  text->fontSize = 40;
  // Without an outline the ink is that of the glyphs alone.
  text->outlineWidth = 0;
  text->color = kWhite;

  Ink ink = FindInk(Draw());
  ASSERT_TRUE(ink.Any());
  EXPECT_GE(ink.minX, rect.x);
  EXPECT_LE(ink.maxX, rect.x + rect.width);
  EXPECT_GE(ink.minY, rect.y);
  EXPECT_LE(ink.maxY, rect.y + rect.height);
  // The rect spans 60 to 196 across and 60 to 130 up, so its centre is at 128, 95.
  const float centreX = rect.x + rect.width / 2, centreY = rect.y + rect.height / 2;
  EXPECT_NEAR((ink.minX + ink.maxX) / 2.0f, centreX, 3) << "centred";
  // The vertical tolerance is wider than the horizontal one, as capitals need not sit exactly in
  // the middle of their line.
  EXPECT_NEAR((ink.minY + ink.maxY) / 2.0f, centreY, 6) << "middle";
  EXPECT_GT(ink.maxX - ink.minX, 50) << "three glyphs at 40 px";

  text->alignment = Text::Alignment::Left;
  ink = FindInk(Draw());
  ASSERT_TRUE(ink.Any());
  // Only the left edge is checked here, with room for the blank margin beside the first glyph.
  EXPECT_NEAR(ink.minX, rect.x, 6) << "left-aligned";
}

TEST_F(UIDrawTest, FilledImageShowsItsFraction) {
  Image* bar = ImageWidget("Bar", *canvas, 28, 40, 200, 30);
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillAmount = 0.25f;
  Image* ring = ImageWidget("Ring", *canvas, 78, 90, 100, 100);
  ring->fillMethod = Image::FillMethod::Radial360;
  ring->fillAmount = 0.5f;

  const Frame f = Draw();
  int filled = 0;
  // Walks one row through the bar's middle over its full width. A fill of 0.25 covers 50 of the
  // 200 pixels, and one more or less is allowed for the cut edge.
  for (int x = 28; x < 228; ++x)
    if (Distance(f.At(x, 55), Expected(kWhite)) <= 2) ++filled;
  EXPECT_NEAR(filled, 50, 1) << "a quarter of 200 pixels";
  // Radial from the bottom, clockwise: half covers the left side.
  EXPECT_LE(Distance(f.At(103, 140), Expected(kWhite)), 2);
  // The ring's centre is at 128, 140 and the two samples lie 25 pixels to either side, well away
  // from the cut between the halves.
  EXPECT_LE(Distance(f.At(153, 140), Expected(kBackdrop)), 2);
}

TEST_F(UIDrawTest, CanvasGroupAlphaHalvesTheDrawnColour) {
  GameObject* half = Widget("Half", *canvas, 0, 0, 128, 192);
  half->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* dim = ImageWidget("Dim", *half->GetComponent<RectTransform>(), 20, 20, 60, 60);
  dim->color = {1, 0.5f, 0, 1};
  // The same colour outside the group serves as the reference.
  Image* full = ImageWidget("Full", *canvas, 150, 20, 60, 60);
  full->color = {1, 0.5f, 0, 1};

  const Frame f = Draw();
  EXPECT_LE(Distance(f.At(180, 50), Expected({1, 0.5f, 0})), 2);
  // Half of 1 and 0.5 over black gives 0.5 and 0.25. The sample is the middle of Dim, which spans
  // 20 to 80 both ways.
  EXPECT_LE(Distance(f.At(50, 50), Expected({0.5f, 0.25f, 0})), 2);
}

TEST_F(UIDrawTest, BuiltInSpritesHaveTheirShapes) {
  Image* panel = ImageWidget("Panel", *canvas, 10, 10, 100, 80);
  panel->sprite = "panel";
  panel->cornerRadius = 24;
  Image* circle = ImageWidget("Circle", *canvas, 130, 10, 80, 80);
  circle->sprite = "circle";
  Image* icon = ImageWidget("Icon", *canvas, 130, 100, 80, 80);
  // A registered icon: orange, with a transparent left half.
  RegisterIcon("icon_ui_test", [](int size) {
    PixelImage image(size, size, {255, 128, 0, 255});
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size / 2; ++x)
        image.Set(x, y, {0, 0, 0, 0});
    return image;
  });
  icon->sprite = "icon_ui_test";

  const Frame f = Draw();
  EXPECT_LE(Distance(f.At(60, 50), Expected(kWhite)), 2) << "panel centre";
  // The corner's arc is centred 24 pixels in, at 34, 34. The sample is about 31 pixels from there,
  // beyond the radius, though inside the panel's rect.
  EXPECT_LE(Distance(f.At(12, 12), Expected(kBackdrop)), 2) << "panel corner is cut";
  EXPECT_LE(Distance(f.At(170, 50), Expected(kWhite)), 2) << "disc centre";
  // The disc has its centre at 170, 50 and a radius of 40; this point is about 52 pixels away but
  // still inside the image's rect.
  EXPECT_LE(Distance(f.At(133, 13), Expected(kBackdrop)), 2) << "outside the disc";
  // The icon spans 130 to 210 across, so its halves meet at 170: 190 falls in the orange one and
  // 145 in the clear one.
  EXPECT_LE(Distance(f.At(190, 140), Expected({1, 128 / 255.0f, 0})), 3) << "the icon's colour";
  EXPECT_LE(Distance(f.At(145, 140), Expected(kBackdrop)), 3) << "its clear half";
  RegisterIcon("icon_ui_test", nullptr);
}

TEST_F(UIDrawTest, UnknownSpriteIsReportedOnceAndDrawnPlain) {
  Image* image = ImageWidget("Badge", *canvas, 10, 10, 40, 40);
  image->sprite = "ui/no_such_picture";
  // The first draw makes the report; the second must draw the same plain square without reporting
  // again.
  Draw();
  const Frame f = Draw();
  EXPECT_LE(Distance(f.At(30, 30), Expected(kWhite)), 2);
  EXPECT_EQ(log().Count("ui: Image on 'Badge': sprite 'ui/no_such_picture' is neither a "
                        "built-in picture (panel, circle, a registered icon) nor a PNG file "
                        "assets/ui/no_such_picture.png; drawn as a plain colour"),
            1);
}

TEST_F(UIDrawTest, WorldSpaceCanvasIsDrawnAtItsTransform) {
  GameObject* sign = MakeInactive("Sign");
  // The canvas is set up while its object is inactive, so that it first becomes active already in
  // world space.
  sign->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  sign->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  sign->transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 2 m across
  sign->SetActive(true);
  GameObject* fillGo = Make("Fill", sign);
  auto* rt = fillGo->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  // With anchors at opposite corners and no extra size, the fill takes exactly the sign's rect.
  rt->sizeDelta = {0, 0};
  fillGo->AddComponent<Image>()->color = {0, 1, 0, 1};

  const Vector2 centre = uitest::ToPixel({0, 0, 0});
  // 3 m aside is more than the sign's whole width of 2 m, so the sign cannot cover both points at
  // once.
  const Vector2 aside = uitest::ToPixel({3, 0, 0});
  Frame f = Draw();
  EXPECT_LE(Distance(f.At(centre.x, centre.y), Expected({0, 1, 0})), 2);
  EXPECT_LE(Distance(f.At(aside.x, aside.y), Expected(kBackdrop)), 2);

  // Only the transform changes between the two draws, so the colours at the two points must swap.
  sign->transform().SetPosition({3, 0, 0});
  f = Draw();
  EXPECT_LE(Distance(f.At(centre.x, centre.y), Expected(kBackdrop)), 2);
  EXPECT_LE(Distance(f.At(aside.x, aside.y), Expected({0, 1, 0})), 2);
}

}  // namespace
}  // namespace engine
