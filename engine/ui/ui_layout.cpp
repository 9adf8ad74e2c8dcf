/*
 * Computes UI rectangles, the frames that map them to canvas units, and the pixel scale of a
 * screen canvas, as pure functions without shared state. LayoutRect places an element in its
 * parent's layout space, and ChildFrame then builds the frame that applies the element's scale
 * about its pivot.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/ui/ui_components.h"

namespace engine {

bool UIRect::Contains(Vector2 p) const {
  // Without this test the inclusive edges would let a zero-sized rectangle contain its own corner.
  if (width <= 0 || height <= 0) return false;
  return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

UIRect UIFrame::Apply(const UIRect& local) const {
  const Vector2 a = Apply(Vector2{local.x, local.y});
  const Vector2 b = Apply(Vector2{local.x + local.width, local.y + local.height});
  const Vector2 lo = glm::min(a, b);
  const Vector2 hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// With a parent 200 wide at 0, anchors 0 and 1, pivot 0.5 and sizeDelta -20, the width is 180, the
// pivot point 100 and the left edge 10.
UIRect LayoutRect(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                  Vector2 sizeDelta, const UIRect& parent) {
  const Vector2 origin{parent.x, parent.y};
  const Vector2 parentSize{parent.width, parent.height};
  const Vector2 boxMin = origin + anchorMin * parentSize;
  const Vector2 boxSize = (anchorMax - anchorMin) * parentSize;
  const Vector2 size = boxSize + sizeDelta;
  const Vector2 pivotPoint = boxMin + boxSize * pivot + anchoredPosition;
  const Vector2 corner = pivotPoint - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

UIRect LayoutRect(const RectTransform& rt, const UIRect& parent) {
  return LayoutRect(rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition, rt.sizeDelta,
                    parent);
}

Vector2 PivotPoint(const UIRect& rect, Vector2 pivot) {
  return Vector2{rect.x, rect.y} + Vector2{rect.width, rect.height} * pivot;
}

UIFrame ChildFrame(const UIFrame& parent, Vector2 pivotPoint, Vector2 scale) {
  // canvas = parent(pivot + scale × (p − pivot)) = parent.offset + parent.scale × pivot × (1 −
  // scale) + parent.scale × scale × p.
  return {parent.offset + parent.scale * pivotPoint * (Vector2{1, 1} - scale),
          parent.scale * scale};
}

// The larger scale wins: 1080 pixels over a reference of 720 gives 1.5, but 440 dpi over 220 gives
// 2, so 2 is used.
float ScreenCanvasScale(float referenceHeight, int screenHeight, float referenceDpi,
                        float screenDpi) {
  const float byHeight = referenceHeight > 0 && screenHeight > 0
                             ? static_cast<float>(screenHeight) / referenceHeight
                             : 1.0f;
  if (referenceDpi <= 0 || screenDpi <= 0) return byHeight;
  return std::max(byHeight, screenDpi / referenceDpi);
}

}  // namespace engine
