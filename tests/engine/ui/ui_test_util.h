#pragma once
// A headless world with the input and UI systems, and short builders for canvases and
// widgets. Widgets made with Widget() are anchored at their parent's bottom-left corner with a
// bottom-left pivot, so their rect is (position, size) in the parent's units.
#include <string>

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "tests/support/world_fixture.h"

namespace uitest {

// A laid-out rect, to a thousandth of a unit.
#define EXPECT_RECT(actual, ex, ey, ew, eh)                 \
  do {                                                      \
    const ::engine::Vector4 a_ = (actual);                  \
    EXPECT_NEAR(a_.x, (ex), 1e-3f) << "x of " #actual;      \
    EXPECT_NEAR(a_.y, (ey), 1e-3f) << "y of " #actual;      \
    EXPECT_NEAR(a_.z, (ew), 1e-3f) << "width of " #actual;  \
    EXPECT_NEAR(a_.w, (eh), 1e-3f) << "height of " #actual; \
  } while (false)

class UITest : public testkit::WorldTest {
 protected:
  engine::InputSystem& input = engine::InputSystem::Install(world());
  engine::UISystem& ui = engine::UISystem::Install(world());

  /// A screen-space canvas (reference 1280 × 720, the input's default screen: one unit per
  /// pixel) at the root.
  engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0,
                             engine::Vector2 reference = {1280, 720}) {
    engine::GameObject* go = MakeInactive(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->referenceResolution = reference;
    go->AddComponent<engine::RectTransform>();
    go->SetActive(true);
    return canvas;
  }

  /// A UI object with a RectTransform whose rect is (x, y, w, h) in the parent's rect.
  engine::GameObject* Widget(const std::string& name, engine::Component& parent, float x, float y,
                             float w, float h) {
    engine::GameObject* go = Make(name, &parent.gameObject());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return go;
  }

  engine::Image* ImageWidget(const std::string& name, engine::Component& parent, float x, float y,
                             float w, float h) {
    return Widget(name, parent, x, y, w, h)->AddComponent<engine::Image>();
  }

  /// An image with a button that calls `operation` on `target` with `argument`.
  engine::Button* ButtonWidget(const std::string& name, engine::Component& parent, float x, float y,
                               float w, float h, engine::Component* target = nullptr,
                               const std::string& operation = {},
                               const std::string& argument = {}) {
    engine::GameObject* go = Widget(name, parent, x, y, w, h);
    go->AddComponent<engine::Image>();
    auto* button = go->AddComponent<engine::Button>();
    if (target) button->onClick.push_back({target, operation, argument});
    return button;
  }

  // Pointer, one frame each.
  void Press(float x, float y) {
    input.FeedPointer(true, x, y);
    Step();
  }
  void MoveTo(float x, float y) {
    input.FeedPointer(true, x, y);
    Step();
  }
  void Release() {
    input.FeedPointer(false);
    Step();
  }
  void ReleaseAt(float x, float y) {
    input.FeedPointerMove(x, y);
    Release();
  }
};

}  // namespace uitest
