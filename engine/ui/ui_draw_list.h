#pragma once
// UIDrawList: what one frame's canvases draw, as plain shapes in output units, in drawing
// order. Built from a UITree without GL; UIPainter turns it into renderer calls.
//
// Units: screen-space canvases in viewport pixels (canvas units × pixelsPerUnit); world-space
// canvases in the plane units of their model matrix. Text and names are views into the
// components, valid until scene content changes: draw the list right after building it.
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class UITree;

enum class UIFillMethod { None, Horizontal, Vertical, Radial360 };
enum class UITextAlign { Left, Center, Right };
enum class UITextVerticalAlign { Top, Middle, Bottom };

struct UIDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  UIRect rect;
  /// The graphic's colour with every CanvasGroup alpha above it multiplied in.
  Color color;
  /// The drawing object's name, for messages.
  std::string_view objectName;
  /// The UITree node it was built from.
  int node = -1;

  // Image.
  std::string_view sprite;
  UIFillMethod fillMethod = UIFillMethod::None;
  float fillAmount = 1;
  /// Output units; a "panel" without its own radius gets the default one.
  float cornerRadius = 0;

  // Text.
  std::string_view text;
  float fontSize = 0;  ///< output units per em
  bool bold = true;
  UITextAlign align = UITextAlign::Center;
  UITextVerticalAlign verticalAlign = UITextVerticalAlign::Middle;
  float outlineWidth = 0;  ///< output units
  Color outlineColor;
  bool shrinkToFit = false;
};

struct UIDrawCanvas {
  bool worldSpace = false;
  /// World-space: the canvas object's local-to-world matrix.
  Matrix4 model{1.0f};
  /// Index into UITree::canvases().
  int canvasIndex = -1;
  int firstItem = 0;
  int endItem = 0;
};

class UIDrawList {
 public:
  /// Default corner radius of the "panel" sprite, canvas units.
  static constexpr float kPanelRadius = 16.0f;

  /// World-space canvases first, farthest first by their origin's depth in `view`; then
  /// screen-space canvases by sortingOrder. Inside a canvas, nodes in tree order.
  void Build(const UITree& tree, const Matrix4& view);
  /// The world-space canvases of `tree` as (depth in `view`, canvas index), farthest first
  /// (stable for equal depths): the order Build draws them in.
  static void SortWorldCanvases(const UITree& tree, const Matrix4& view,
                                std::vector<std::pair<float, int>>& order);

  const std::vector<UIDrawCanvas>& canvases() const { return canvases_; }
  const std::vector<UIDrawItem>& items() const { return items_; }

 private:
  void AddCanvas(const UITree& tree, int canvasIndex, const Matrix4& model, bool worldSpace);

  std::vector<UIDrawCanvas> canvases_;
  std::vector<UIDrawItem> items_;
  std::vector<std::pair<float, int>> worldOrder_;  // (depth, canvas index), scratch
};

}  // namespace engine
