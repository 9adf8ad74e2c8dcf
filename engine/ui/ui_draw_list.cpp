/*
 * Turns a laid-out UITree into flat arrays of canvases and draw items whose sizes are already in
 * output units. Build orders the world-space canvases by depth and sends them through AddCanvas
 * first, then the screen-space ones, so later entries are painted over earlier ones. The items of
 * all canvases share one array, and a canvas refers to its own by the half-open range
 * firstItem..endItem.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/transform.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {

UIRect ScaleRect(const UIRect& r, float k) {
  return {r.x * k, r.y * k, r.width * k, r.height * k};
}

Color WithAlpha(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

// `unit` is output units per local unit of the element. With 2 pixels per canvas unit and a
// Transform scale of (1, 1.5) the caller passes 2, so a radius of 8 becomes 16.
void FillImage(UIDrawItem& item, const Image& image, float unit) {
  item.kind = UIDrawItem::Kind::Image;
  item.sprite = image.sprite;
  item.fillMethod = static_cast<UIFillMethod>(image.fillMethod);
  item.fillAmount = math::Clamp01(image.fillAmount);
  float radius = image.cornerRadius;
  // The default is put in before scaling, so it grows with the canvas like an explicit radius. A
  // negative radius on another sprite ends as 0 below.
  if (radius <= 0 && image.sprite == "panel") radius = UIDrawList::kPanelRadius;
  item.cornerRadius = std::max(radius, 0.0f) * unit;
}

void FillText(UIDrawItem& item, const Text& text, float unit, float alpha) {
  item.kind = UIDrawItem::Kind::Text;
  item.text = text.text;
  item.fontSize = text.fontSize * unit;
  item.bold = text.bold;
  item.align = static_cast<UITextAlign>(text.alignment);
  item.verticalAlign = static_cast<UITextVerticalAlign>(text.verticalAlignment);
  item.outlineWidth = std::max(text.outlineWidth, 0.0f) * unit;
  // The caller fades only the main colour, so the outline needs the group alpha here or it would
  // stay visible while the text fades.
  item.outlineColor = WithAlpha(text.outlineColor, alpha);
  item.shrinkToFit = text.shrinkToFit;
}

}  // namespace

// The neutral enums mirror the component ones value for value.
static_assert(static_cast<int>(Image::FillMethod::Radial360) ==
              static_cast<int>(UIFillMethod::Radial360));
// Each check compares the last enumerator, so keep the earlier ones in the same order by hand: the
// casts above copy the numbers.
static_assert(static_cast<int>(Text::Alignment::Right) == static_cast<int>(UITextAlign::Right));
static_assert(static_cast<int>(Text::VerticalAlignment::Bottom) ==
              static_cast<int>(UITextVerticalAlign::Bottom));

void UIDrawList::SortWorldCanvases(const UITree& tree, const Matrix4& view,
                                   std::vector<std::pair<float, int>>& order) {
  order.clear();
  const auto& canvases = tree.canvases();
  for (int i = 0; i < static_cast<int>(canvases.size()); ++i) {
    if (!canvases[i].worldSpace) continue;
    const Vector3 origin = canvases[i].canvas->transform().position();
    // The larger view-space z goes first: depths arriving as 3, 7, 5 end up as 7, 5, 3.
    const float depth = (view * Vector4(origin, 1.0f)).z;
    order.emplace_back(depth, i);
    // Insertion sort, farthest first; stable for equal depths.
    for (size_t j = order.size() - 1; j > 0 && order[j - 1].first < depth; --j)
      std::swap(order[j], order[j - 1]);
  }
}

void UIDrawList::Build(const UITree& tree, const Matrix4& view) {
  canvases_.clear();
  items_.clear();
  SortWorldCanvases(tree, view, worldOrder_);
  const auto& canvases = tree.canvases();
  for (const auto& [depth, index] : worldOrder_)
    AddCanvas(tree, index, canvases[index].canvas->transform().localToWorldMatrix(), true);
  // Screen-space items are already in pixels, so their model is the identity.
  for (int index : tree.screenOrder())
    AddCanvas(tree, index, Matrix4(1.0f), false);
}

void UIDrawList::AddCanvas(const UITree& tree, int canvasIndex, const Matrix4& model,
                           bool worldSpace) {
  const UICanvasInfo& info = tree.canvases()[canvasIndex];
  const float k = info.pixelsPerUnit;
  UIDrawCanvas canvas;
  canvas.worldSpace = worldSpace;
  canvas.model = model;
  canvas.canvasIndex = canvasIndex;
  canvas.firstItem = static_cast<int>(items_.size());
  for (int i = info.firstNode; i < info.endNode; ++i) {
    const UINode& node = tree.nodes()[i];
    // This drops only the node itself. Its children are separate nodes in the range and are tested
    // on their own alpha.
    if (!node.graphic || node.alpha <= 0) continue;
    const Image* image = dynamic_cast<const Image*>(node.graphic);
    const Text* text = image ? nullptr : dynamic_cast<const Text*>(node.graphic);
    if (!image && !text) continue;  // a bare Graphic is an invisible hit area
    UIDrawItem item;
    item.rect = ScaleRect(node.rect, k);
    item.color = WithAlpha(node.graphic->color, node.alpha);
    item.objectName = node.object->Name();
    // UIDrawStamp uses this index to find the graphic again when it checks for changes.
    item.node = i;
    // Sizes follow the element's Transform scale (the smaller axis for round shapes).
    const Vector2 s = glm::abs(node.frame.scale);
    if (image) FillImage(item, *image, k * std::min(s.x, s.y));
    if (text) FillText(item, *text, k * s.y, node.alpha);
    items_.push_back(item);
  }
  // A canvas without items is still added, because UIDrawStamp::Matches expects one entry for each
  // world-space canvas, in sorted order.
  canvas.endItem = static_cast<int>(items_.size());
  canvases_.push_back(canvas);
}

}  // namespace engine
