// The example HUD under assets/ui/ loads, lays out and taps.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/assets/asset_store.h"
#include "tests/engine/ui/ui_test_util.h"

namespace engine {
namespace {

using uitest::UITest;

RectTransform& RectAt(GameObject& root, const char* path) {
  Transform* t = root.transform().Find(path);
  EXPECT_NE(t, nullptr) << path;
  return *t->gameObject().GetComponent<RectTransform>();
}

TEST_F(UITest, ExampleHudLoadsLaysOutAndTaps) {
  GameObject* source = Assets::LoadTemplate("ui/exampleHud");
  ASSERT_NE(source, nullptr) << ::testing::PrintToString(log().Texts());
  GameObject* hud = world().Instantiate(*source);
  Step();

  // Top-left panel 24 units in from the corner of the 1280 × 720 canvas.
  EXPECT_RECT(RectAt(*hud, "CashPanel").rect, 24, 624, 220, 72);
  EXPECT_RECT(RectAt(*hud, "CashPanel/Amount").rect, 100, 624, 132, 72);
  EXPECT_RECT(RectAt(*hud, "LevelCircle/Fill").rect, 596, 612, 88, 88);
  RectTransform& button = RectAt(*hud, "Menu/TapButton");
  EXPECT_RECT(button.rect, 480, 40, 320, 96);

  // Tapping the label taps its button, which plays the bounce on it.
  Press(640, 90);
  Release();
  Steps(4);
  EXPECT_TRUE(button.GetComponent<Animation>()->isPlaying());
  EXPECT_GT(button.rect.z, 320) << "scaled up mid-bounce";
  EXPECT_TRUE(log().Lines().empty()) << ::testing::PrintToString(log().Texts());
}

}  // namespace
}  // namespace engine
