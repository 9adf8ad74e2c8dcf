#pragma once
// User-interface components: canvases, rectangle layout, text, images, buttons and canvas
// groups. They are plain state that game code sets; the UI system lays them out, hit-tests the
// pointer against them and draws them.
//
// Layout: every UI object carries a RectTransform. Its rectangle is placed in the parent's
// rectangle by anchors (0..1 of the parent's size), offsets and a pivot, as follows:
//   anchor box = parent rect at anchorMin..anchorMax; size = anchor box size + sizeDelta;
//   pivot point = anchor box at the pivot + anchoredPosition; rect = size around the pivot.
// Screen-space canvases use canvas units with y upwards (pixels at the reference resolution);
// world-space canvases use their object's plane (x right, y up), one unit per pixel scaled by
// the object's Transform. An element's Transform local scale (x, y) scales it and its subtree
// about its pivot; its local position and rotation are not used. UISystem (ui_system.h) does
// the layout, hit testing, taps and drawing.
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {

class RectTransform : public Component {
  BH_OBJECT(RectTransform, Component)
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  /// The rectangle laid out last, as drawn (Transform scales included): (x, y) bottom-left,
  /// width, height in canvas units. Written by UISystem; read-only for others.
  Vector4 rect{0, 0, 0, 0};
};

class Canvas : public Component {
  BH_OBJECT(Canvas, Component)
  enum class RenderMode { ScreenSpace, WorldSpace };
  RenderMode renderMode = RenderMode::ScreenSpace;
  /// Screen-space canvases are drawn in this order, higher on top.
  int sortingOrder = 0;
  /// Screen-space: the layout works at this reference size and scales to the screen by
  /// matching its height.
  Vector2 referenceResolution{1280, 720};
  /// Screen-space: when above 0, a canvas unit is never physically smaller than one pixel at
  /// this density (pixels per inch), so buttons and text keep their size on dense phone
  /// screens: at 220, 78 units are at least 9 mm on any screen. 0 scales by the height alone.
  float referenceDpi = 0;

  /// Register with the world's UISystem while enabled.
  void OnEnable() override;
  void OnDisable() override;
};
BH_ENUM_SIZE(Canvas::RenderMode, 2)

/// Alpha and interactivity for a subtree.
class CanvasGroup : public Component {
  BH_OBJECT(CanvasGroup, Component)
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

/// Base of drawn UI elements; its colour can be animated.
class Graphic : public Component, public ColorTarget {
  BH_OBJECT(Graphic, Component)
  Color color{1, 1, 1, 1};
  /// Whether the pointer over this element counts as over the UI (and is claimed).
  bool raycastTarget = true;
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
};

class Text : public Graphic {
  BH_OBJECT(Text, Graphic)
  std::string text;
  float fontSize = 32;
  bool bold = true;
  enum class Alignment { Left, Center, Right };
  Alignment alignment = Alignment::Center;
  enum class VerticalAlignment { Top, Middle, Bottom };
  VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
  float outlineWidth = 2.0f;  // canvas units; 0 for none
  Color outlineColor{0.15f, 0.15f, 0.2f, 1};
  /// Draws the text smaller when it would not fit its rect at `fontSize` (never larger).
  bool shrinkToFit = false;
};
BH_ENUM_SIZE(Text::Alignment, 3)
BH_ENUM_SIZE(Text::VerticalAlignment, 3)

class Image : public Graphic {
  BH_OBJECT(Image, Graphic)
  /// Empty for a plain colour; a built-in picture ("panel": rounded panel, "circle", or an
  /// icon the game registered, see engine/render/icons.h); or a PNG under the asset root by
  /// content path ("ui/arrow" is <root>/ui/arrow.png).
  std::string sprite;
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;
  /// Rounded corner radius in canvas units; 0 for a plain rectangle ("panel": 0 uses 16).
  /// Not combined with a partial fill.
  float cornerRadius = 0;
};
BH_ENUM_SIZE(Image::FillMethod, 4)

/// A scene-wired call: an operation by name on a component, with an optional argument.
struct UICall {
  Ref<Component> target;
  std::string operation;
  std::string argument;  // empty for none; "true"/"false", numbers and texts are converted
  bool operator==(const UICall&) const = default;
};

template <>
struct FieldTraits<UICall> {
  static FieldOps MakeOps();
};

class Button : public Component {
  BH_OBJECT(Button, Component)
  bool interactable = true;
  /// Called in order on a tap (press and release over the button).
  std::vector<UICall> onClick;
  /// Code listeners, after the scene calls.
  Event<> OnClickEvent;

  /// Runs the tap's calls, then OnClickEvent; does nothing when not interactable. The UI
  /// system calls this on a tap; tests may too. A missing target or operation is logged.
  void Click();
};

}  // namespace engine
