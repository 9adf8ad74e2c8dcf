#pragma once
// Rectangle layout for UI trees: plain functions on plain values, no World and no GL.
//
// An element's rect is placed in its parent's rect (same units) by anchors, pivot and offsets:
//   anchor box = parent at anchorMin..anchorMax; size = anchor box size + sizeDelta;
//   pivot point = anchor box at `pivot` + anchoredPosition; rect = size around the pivot point.
// A UIFrame maps an element's layout space to canvas units; an element's Transform scale
// scales its frame about its pivot point, so the element and its subtree grow together.
#include "engine/math/math.h"

namespace engine {

class RectTransform;

/// Axis-aligned rectangle: (x, y) is the bottom-left corner, y up.
struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;

  /// Edges included; never true for an empty or negative size.
  bool Contains(Vector2 p) const;
  Vector4 ToVector4() const { return {x, y, width, height}; }
  bool operator==(const UIRect&) const = default;
};

/// Maps an element's layout space to canvas units: canvas = offset + scale × local.
struct UIFrame {
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};

  Vector2 Apply(Vector2 local) const { return offset + scale * local; }
  /// The mapped rect, normalised so width and height are not negative.
  UIRect Apply(const UIRect& local) const;
};

/// The rect that anchors, pivot and offsets give inside `parent`.
UIRect LayoutRect(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                  Vector2 sizeDelta, const UIRect& parent);
UIRect LayoutRect(const RectTransform& rt, const UIRect& parent);

/// The point of `rect` at `pivot` (0..1 of its size).
Vector2 PivotPoint(const UIRect& rect, Vector2 pivot);

/// The frame of an element with its pivot point at `pivotPoint` (in its parent's layout space)
/// and Transform scale `scale`, under a parent whose frame is `parent`.
UIFrame ChildFrame(const UIFrame& parent, Vector2 pivotPoint, Vector2 scale);

/// Screen pixels per canvas unit for a screen-space canvas whose reference height is matched to
/// the screen height. 1 when either is not positive.
float ScreenCanvasScale(float referenceHeight, int screenHeight, float referenceDpi = 0,
                        float screenDpi = 0);

}  // namespace engine
