#pragma once
// Pass stamps: what one layout pass (UITree::Build) or one draw-list build (UIDrawList::Build)
// read from the scene, kept so the next pass can tell without building whether it would build
// the same thing. UISystem uses them to skip both when nothing changed, and to lay out again
// only the elements that moved when the tree's shape is the same:
//
//   switch (layoutStamp.Compare(canvases, tree, w, h, dpi, changed)) {
//     case Change::kNone: break;
//     case Change::kNodes: for (int n : changed) tree.Relayout(n);
//                          layoutStamp.RecordNodes(tree, changed); break;
//     case Change::kShape: tree.Build(canvases, w, h, dpi);
//                          layoutStamp.Record(canvases, tree, w, h, dpi);
//   }
//
// A stamp compares values, not "changed" flags, so it sees every kind of write: game code
// setting public fields, clips and tweens writing through reflection, the scene loader. The
// shape of each canvas's tree (objects, their order and activity, components and their enabled
// flags) is compared by its Transform::subtreeVersion, which also guards every pointer a stamp
// keeps: pointers are read only after the stamps above them matched.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui_components.h"

namespace engine {

class Transform;
class UIDrawList;
class UITree;
struct UINode;

class UILayoutStamp {
 public:
  /// How building `tree` again from `canvases` for this screen would differ from the tree it
  /// holds: not at all; only in the rects of some nodes (a RectTransform, scale or CanvasGroup
  /// changed, the tree's shape did not: UITree::Relayout brings them up to date); or in shape.
  enum class Change { kNone, kNodes, kShape };
  /// With kNodes, `changedNodes` lists the nodes whose values changed, in tree order. kShape
  /// before the first Record.
  Change Compare(std::span<Canvas* const> canvases, const UITree& tree, int screenWidth,
                 int screenHeight, float screenDpi, std::vector<int>& changedNodes) const;
  /// Keeps the values of the nodes listed, after UITree::Relayout of them.
  void RecordNodes(const UITree& tree, std::span<const int> nodes);
  /// Keeps what `tree`, just built from `canvases`, was built from.
  void Record(std::span<Canvas* const> canvases, const UITree& tree, int screenWidth,
              int screenHeight, float screenDpi);

 private:
  struct CanvasValues {
    Canvas::RenderMode renderMode = Canvas::RenderMode::ScreenSpace;
    int sortingOrder = 0;
    Vector2 referenceResolution{0, 0};
    float referenceDpi = 0;
    bool operator==(const CanvasValues&) const = default;
  };
  // What a node's layout read: its RectTransform, its Transform scale, its CanvasGroup.
  struct NodeValues {
    Vector2 anchorMin{0, 0}, anchorMax{0, 0}, pivot{0, 0}, anchoredPosition{0, 0}, sizeDelta{0, 0},
        scale{1, 1};
    float alpha = 1;
    bool interactable = true, blocksRaycasts = true;
    bool operator==(const NodeValues&) const = default;
  };
  static CanvasValues Read(const Canvas& canvas);
  static NodeValues Read(const UINode& node);

  bool recorded_ = false;
  int screenWidth_ = 0, screenHeight_ = 0;
  float screenDpi_ = 0;
  std::vector<Canvas*> canvases_;           // the list given, in order
  std::vector<uint64_t> canvasSubtrees_;    // their Transform::subtreeVersion
  std::vector<CanvasValues> treeCanvases_;  // one per UITree canvas
  std::vector<NodeValues> nodes_;           // one per UITree node
};

class UIDrawStamp {
 public:
  /// Whether building a draw list again from `tree` (laid out by pass number `layoutPass`) in
  /// `view` would give `list`, the list built last: same layout, same graphics, world-space
  /// canvases at the same placement and in the same depth order (the view itself may move).
  /// False before the first Record.
  bool Matches(uint64_t layoutPass, const UITree& tree, const UIDrawList& list,
               const Matrix4& view);
  /// Keeps what `list`, just built from `tree`, was built from.
  void Record(uint64_t layoutPass, const UITree& tree, const UIDrawList& list);

 private:
  // What one drawn item read from its Graphic. Strings are kept as copies (to see edits in
  // place) and as the pointer the list's view holds (to see a new buffer with equal text).
  struct ItemValues {
    Color color{0, 0, 0, 0};
    const char* nameData = nullptr;
    size_t nameSize = 0;
    std::string content;  // Text::text or Image::sprite
    const char* contentData = nullptr;
    // Text.
    float fontSize = 0, outlineWidth = 0;
    bool bold = false, shrinkToFit = false;
    Text::Alignment alignment = Text::Alignment::Center;
    Text::VerticalAlignment verticalAlignment = Text::VerticalAlignment::Middle;
    Color outlineColor{0, 0, 0, 0};
    // Image.
    Image::FillMethod fillMethod = Image::FillMethod::None;
    float fillAmount = 0, cornerRadius = 0;
  };
  static bool Same(const ItemValues& kept, const Graphic& graphic, bool isText);
  static void Keep(ItemValues& kept, const Graphic& graphic, bool isText);

  bool recorded_ = false;
  uint64_t layoutPass_ = 0;
  std::vector<ItemValues> items_;             // one per list item
  std::vector<std::pair<float, int>> order_;  // scratch: world-space canvases by depth
};

}  // namespace engine
