/*
 * Flattens the active objects under each canvas into one array of nodes, depth first, working out
 * rects, alpha and input flags from parent to child. Build starts each canvas with a root rect,
 * recurses through its children and then sorts the screen-space canvases for hit testing. Relayout
 * redoes one subtree in place with the same calculation as Build, and Raycast walks the array
 * backwards so that what comes later wins. Both rely on parents standing before their children and
 * on each subtree being one unbroken run.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"

namespace engine {

namespace {

// "Canvas/Panel/Label", for messages.
std::string ObjectPath(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* p = object.ParentObject(); p; p = p->ParentObject())
    path = p->Name() + "/" + path;
  return path;
}

// The walk starts at the parent, so a canvas does not count as being inside itself. A nested
// canvas gets its nodes from the outer one's recursion; adding it again as a root would duplicate
// them.
bool InsideEnabledCanvas(const Canvas& canvas) {
  for (const GameObject* go = canvas.gameObject().ParentObject(); go; go = go->ParentObject()) {
    const Canvas* outer = go->GetComponent<Canvas>();
    if (outer && outer->isActiveAndEnabled()) return true;
  }
  return false;
}

// A disabled component is treated as if it were absent, while its object and children stay in the
// layout.
template <class T>
T* Enabled(const GameObject& object) {
  T* c = object.GetComponent<T>();
  return c && c->enabled() ? c : nullptr;
}

}  // namespace

// Which of the UI kinds an object's components are, read from their reflected types (pointer
// walks): GetComponent's casts are only made for kinds that are there.
struct UIKinds {
  explicit UIKinds(const GameObject& object) {
    for (const auto& c : object.components()) {
      const TypeInfo& type = c->Type();
      rectTransform = rectTransform || type.IsA(RectTransform::StaticType());
      // IsA also accepts derived types, so a Text or an Image counts as a Graphic.
      graphic = graphic || type.IsA(Graphic::StaticType());
      button = button || type.IsA(Button::StaticType());
      group = group || type.IsA(CanvasGroup::StaticType());
    }
  }
  bool rectTransform = false, graphic = false, button = false, group = false;
};

// The UI components of one object.
struct UITree::Scan {
  explicit Scan(const GameObject& object) : Scan(object, UIKinds(object)) {}
  Scan(const GameObject& object, const UIKinds& kinds)
      : rectTransform(kinds.rectTransform ? object.GetComponent<RectTransform>() : nullptr),
        graphic(kinds.graphic ? Enabled<Graphic>(object) : nullptr),
        button(kinds.button ? Enabled<Button>(object) : nullptr),
        group(kinds.group ? Enabled<CanvasGroup>(object) : nullptr) {}

  // Null when the object has none; the three below are null for a disabled component as well.
  RectTransform* rectTransform;
  Graphic* graphic;
  Button* button;
  CanvasGroup* group;
};

// Starts from nothing, so node indices from an earlier Build no longer apply.
void UITree::Build(std::span<Canvas* const> canvases, int screenWidth, int screenHeight,
                   float screenDpi) {
  nodes_.clear();
  canvases_.clear();
  screenOrder_.clear();
  screenDpi_ = screenDpi;
  for (Canvas* canvas : canvases) {
    if (!canvas || !canvas->isActiveAndEnabled() || InsideEnabledCanvas(*canvas)) continue;
    AddCanvas(*canvas, screenWidth, screenHeight);
  }
  // Insertion sort: stable, and no temporary buffer for the few canvases there are.
  for (int i = 0; i < static_cast<int>(canvases_.size()); ++i) {
    if (canvases_[i].worldSpace) continue;
    const int order = canvases_[i].canvas->sortingOrder;
    screenOrder_.push_back(i);
    // The strict comparison keeps canvases of equal order in list order. Sorting orders 5, 1, 5
    // give screenOrder_ {1, 0, 2}: canvas 1 moves ahead of canvas 0, and canvas 2 stays behind it.
    for (size_t j = screenOrder_.size() - 1;
         j > 0 && canvases_[screenOrder_[j - 1]].canvas->sortingOrder > order; --j)
      std::swap(screenOrder_[j], screenOrder_[j - 1]);
  }
}

void UITree::AddCanvas(Canvas& canvas, int screenWidth, int screenHeight) {
  GameObject& object = canvas.gameObject();
  const Scan scan(object);
  UICanvasInfo info;
  info.canvas = &canvas;
  info.worldSpace = canvas.renderMode == Canvas::RenderMode::WorldSpace;
  info.firstNode = static_cast<int>(nodes_.size());
  UIRect root;
  if (info.worldSpace) {
    // The plane's rect sits around the object's origin at the pivot.
    if (const RectTransform* rt = scan.rectTransform) {
      // A pivot of (0.5, 0.5) with a size of 200 by 100 gives {-100, -50, 200, 100}, centred on
      // the origin.
      root = {-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x,
              rt->sizeDelta.y};
    } else if (ReportOnce(object)) {
      log::Error(
          "ui: '{0}': a world-space Canvas needs a RectTransform (its sizeDelta gives the "
          "plane's size); laid out as a point",
          ObjectPath(object));
    }
  } else {
    const float referenceHeight = canvas.referenceResolution.y;
    if (referenceHeight <= 0 && ReportOnce(object)) {
      log::Error(
          "ui: '{0}': Canvas.referenceResolution must be positive, got {1}; using the "
          "screen size",
          ObjectPath(object), math::ToString(canvas.referenceResolution));
    }
    info.pixelsPerUnit =
        ScreenCanvasScale(referenceHeight, screenHeight, canvas.referenceDpi, screenDpi_);
    // The root rect is in canvas units, not pixels: at 2 pixels per unit a 1920x1080 screen is 960
    // by 540. Raycast divides by the same factor.
    root = {0, 0, static_cast<float>(screenWidth) / info.pixelsPerUnit,
            static_cast<float>(screenHeight) / info.pixelsPerUnit};
  }
  // The root gets a default frame, so the canvas object's own scale plays no part in the rects.
  const int rootNode = AddNode(object, scan, -1, root, UIFrame{});
  AddChildren(object, rootNode);
  // One past the canvas's last node. The whole subtree has been added by now, so [firstNode,
  // endNode) holds this canvas and nothing else.
  info.endNode = static_cast<int>(nodes_.size());
  canvases_.push_back(info);
}

void UITree::AddChildren(GameObject& object, int parentNode) {
  const Transform& transform = object.transform();
  for (int i = 0; i < transform.childCount(); ++i) {
    GameObject& child = transform.GetChild(i)->gameObject();
    // Skips the whole subtree, as there is no recursion into an inactive child.
    if (!child.activeInHierarchy()) continue;
    const Scan scan(child);
    if (!scan.rectTransform) {
      if (ReportOnce(child)) {
        log::Error(
            "ui: '{0}' is inside a Canvas but has no RectTransform; it and its children are "
            "not laid out or drawn",
            ObjectPath(child));
      }
      continue;
    }
    // The node is added before its children, because they read its rect, frame and flags from
    // nodes_.
    const int node = AddNode(child, scan, parentNode, UIRect{}, UIFrame{});
    AddChildren(child, node);
  }
}

int UITree::AddNode(GameObject& object, const Scan& scan, int parentNode, const UIRect& localRect,
                    const UIFrame& frame) {
  const int index = static_cast<int>(nodes_.size());
  UINode node;
  node.object = &object;
  node.rectTransform = scan.rectTransform;
  node.graphic = scan.graphic;
  node.button = scan.button;
  node.group = scan.group;
  node.parent = parentNode;
  if (parentNode >= 0) {
    // A child's rects come from its parent's; `localRect` and `frame` are for a canvas root.
    Place(node, nodes_[parentNode]);
    // Lets a hit on a label find the button around it: with a button at node 3 and its label at
    // node 4, both end up with buttonNode 3. A button inside another replaces the inherited index
    // with its own below.
    node.buttonNode = nodes_[parentNode].buttonNode;
  } else {
    node.localRect = localRect;
    node.frame = frame;
    node.rect = frame.Apply(localRect);
    if (const CanvasGroup* group = scan.group) {
      node.alpha = math::Clamp01(group->alpha);
      node.interactable = group->interactable;
      node.blocksRaycasts = group->blocksRaycasts;
    }
  }
  if (scan.button) node.buttonNode = index;
  // Publishes the result on the component, so other code can read the rect without the tree.
  if (scan.rectTransform) scan.rectTransform->rect = node.rect.ToVector4();
  nodes_.push_back(node);
  return index;
}

// The parent must already be placed, and the node must have a RectTransform. AddChildren ensures
// the second by dropping children without one; canvas roots do not come through here.
void UITree::Place(UINode& node, const UINode& parent) const {
  const RectTransform& rt = *node.rectTransform;
  node.localRect = LayoutRect(rt, parent.localRect);
  const Vector3 scale = node.object->transform().localScale();
  node.frame =
      ChildFrame(parent.frame, PivotPoint(node.localRect, rt.pivot), Vector2{scale.x, scale.y});
  node.rect = node.frame.Apply(node.localRect);
  node.alpha = parent.alpha;
  node.interactable = parent.interactable;
  node.blocksRaycasts = parent.blocksRaycasts;
  // Groups combine down the tree: alpha 0.5 inside alpha 0.5 gives 0.25, and a flag turned off
  // above cannot be turned on again below.
  if (const CanvasGroup* group = node.group) {
    node.alpha *= math::Clamp01(group->alpha);
    node.interactable = node.interactable && group->interactable;
    node.blocksRaycasts = node.blocksRaycasts && group->blocksRaycasts;
  }
}

bool UITree::Relayout(int first) {
  // A canvas root's rect comes from the screen or the canvas plane rather than a parent, so only
  // Build can place it.
  if (nodes_[first].parent < 0) return false;
  // Depth first: the subtree is the run of nodes after `first` whose parents lie in it.
  const int count = static_cast<int>(nodes_.size());
  // With parents {-1, 0, 1, 1, 0} and first = 1, nodes 1, 2 and 3 are placed and node 4 ends the
  // loop, its parent 0 being before first. Going upwards also means each parent is done before its
  // children.
  for (int i = first; i < count && (i == first || nodes_[i].parent >= first); ++i) {
    UINode& node = nodes_[i];
    Place(node, nodes_[node.parent]);
    node.rectTransform->rect = node.rect.ToVector4();
  }
  return true;
}

int UITree::Raycast(Vector2 screenPixel) const {
  // Goes from the highest sortingOrder down, and within a canvas from the last node to the first.
  // World-space canvases are not in screenOrder_, so they cannot be hit.
  for (auto it = screenOrder_.rbegin(); it != screenOrder_.rend(); ++it) {
    const UICanvasInfo& canvas = canvases_[*it];
    const Vector2 p = screenPixel / canvas.pixelsPerUnit;
    for (int i = canvas.endNode - 1; i >= canvas.firstNode; --i) {
      const UINode& n = nodes_[i];
      // Alpha is not tested, so a fully transparent graphic can still be hit. A target that is no
      // button also stops the search and covers whatever lies beneath it.
      if (n.graphic && n.graphic->raycastTarget && n.blocksRaycasts && n.rect.Contains(p)) return i;
    }
  }
  return -1;
}

bool UITree::IsClickable(int buttonNode) const {
  if (buttonNode < 0) return false;
  const UINode& n = nodes_[buttonNode];
  // The button's own flag and the node's combined CanvasGroup flag must both be set.
  return n.button && n.button->interactable && n.interactable;
}

// Returns true the first time an object is seen. Build does not clear the list, so a fault that
// persists is logged once rather than on every layout.
bool UITree::ReportOnce(const GameObject& object) {
  if (std::find(reported_.begin(), reported_.end(), object.Id()) != reported_.end()) return false;
  reported_.push_back(object.Id());
  return true;
}

}  // namespace engine
