#pragma once
// UITree: one layout pass over the world's canvases, flattened into nodes in drawing order
// (depth first, parents before children, siblings in order), plus the pointer hit test. Plain
// CPU code: no GL.
//
// Node pointers are valid until scene content changes (objects or components added, destroyed
// or deactivated); rebuild before each use in a new phase of the frame.
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class Button;
class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;

struct UINode {
  GameObject* object = nullptr;
  RectTransform* rectTransform = nullptr;  ///< null only on a screen-space canvas's root
  Graphic* graphic = nullptr;              ///< first enabled Graphic on the object
  Button* button = nullptr;                ///< enabled Button on the object
  CanvasGroup* group = nullptr;            ///< enabled CanvasGroup on the object
  int parent = -1;                         ///< node index; -1 for a canvas root
  int buttonNode = -1;                     ///< nearest node at or above with a Button
  UIRect rect;                             ///< as drawn, canvas units
  UIRect localRect;                        ///< as laid out in the parent's layout space
  UIFrame frame;                           ///< this element's layout space → canvas units
  float alpha = 1;                         ///< product of the CanvasGroup alphas at or above
  bool interactable = true;                ///< every CanvasGroup at or above is interactable
  bool blocksRaycasts = true;              ///< every CanvasGroup at or above blocks raycasts
};

struct UICanvasInfo {
  Canvas* canvas = nullptr;
  bool worldSpace = false;
  /// Screen pixels per canvas unit (screen-space); 1 for world-space canvases.
  float pixelsPerUnit = 1;
  /// Nodes [firstNode, endNode) belong to this canvas; firstNode is its root.
  int firstNode = 0;
  int endNode = 0;
};

class UITree {
 public:
  /// Lays out `canvases` (active and enabled ones; a canvas inside another enabled canvas is
  /// part of that one's tree) for a screen of the given size in pixels, and writes every
  /// RectTransform::rect. Logs a configuration error once per object (a UI object without a
  /// RectTransform, a non-positive reference height) and skips what it cannot lay out.
  /// `screenDpi`: the screen's pixels per inch, for canvases that keep a physical size.
  void Build(std::span<Canvas* const> canvases, int screenWidth, int screenHeight,
             float screenDpi = 0);

  const std::vector<UINode>& nodes() const { return nodes_; }
  /// In registration order.
  const std::vector<UICanvasInfo>& canvases() const { return canvases_; }
  /// Indices into canvases() of the screen-space ones, bottom first (by sortingOrder, ties in
  /// registration order).
  const std::vector<int>& screenOrder() const { return screenOrder_; }

  /// The node of the topmost raycast target under a screen pixel among screen-space canvases
  /// (highest sortingOrder first, then the last drawn), skipping graphics under a CanvasGroup
  /// that does not block raycasts. -1 for none.
  int Raycast(Vector2 screenPixel) const;
  /// The Button node that a press on node `hit` acts on; -1 for none.
  int ButtonNodeOf(int hit) const { return hit < 0 ? -1 : nodes_[hit].buttonNode; }
  /// Whether a tap reaches node `buttonNode`'s Button: it and every CanvasGroup above it are
  /// interactable.
  bool IsClickable(int buttonNode) const;

  /// Lays out node `node` and its subtree again in place, from its parent's kept rect: for a
  /// change of its RectTransform, its scale or its CanvasGroup when the tree's shape is the
  /// same. Writes their RectTransform::rect. False for a canvas root, which needs a Build.
  bool Relayout(int node);

 private:
  struct Scan;
  void AddCanvas(Canvas& canvas, int screenWidth, int screenHeight);
  void AddChildren(GameObject& object, int parentNode);
  int AddNode(GameObject& object, const Scan& scan, int parentNode, const UIRect& localRect,
              const UIFrame& frame);
  /// `node`'s rects from its parent's, and what it inherits from the CanvasGroups above.
  void Place(UINode& node, const UINode& parent) const;
  bool ReportOnce(const GameObject& object);

  std::vector<UINode> nodes_;
  std::vector<UICanvasInfo> canvases_;
  std::vector<int> screenOrder_;
  float screenDpi_ = 0;  // of the pass being built
  std::vector<ObjectId> reported_;
};

}  // namespace engine
