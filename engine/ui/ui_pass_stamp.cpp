/*
 * Remembers what the last layout pass and the last draw list were made from, so that a caller can
 * tell whether they still hold. UILayoutStamp compares screen, canvases and node values and
 * reports how much changed; UIDrawStamp compares world canvas order, matrices and the drawn
 * graphics. Each Record copies the values right after the work is done, and a later check reads
 * the live components against those copies. The tree holds raw pointers, so the checks run in an
 * order that proves them live before following them.
 */
#include "engine/ui/ui_pass_stamp.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_tree.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Layout

UILayoutStamp::CanvasValues UILayoutStamp::Read(const Canvas& canvas) {
  // A canvas field that affects layout has to be listed here, or changing it alone goes unnoticed.
  return {canvas.renderMode, canvas.sortingOrder, canvas.referenceResolution, canvas.referenceDpi};
}

UILayoutStamp::NodeValues UILayoutStamp::Read(const UINode& node) {
  // A node without a RectTransform or CanvasGroup keeps the default values, so those parts compare
  // equal from pass to pass.
  NodeValues v;
  if (const RectTransform* rt = node.rectTransform) {
    v.anchorMin = rt->anchorMin;
    v.anchorMax = rt->anchorMax;
    v.pivot = rt->pivot;
    v.anchoredPosition = rt->anchoredPosition;
    v.sizeDelta = rt->sizeDelta;
  }
  const Vector3 scale = node.object->transform().localScale();
  // Layout uses only the x and y scale, so a change of z does not count.
  v.scale = {scale.x, scale.y};
  if (const CanvasGroup* group = node.group) {
    v.alpha = group->alpha;
    v.interactable = group->interactable;
    v.blocksRaycasts = group->blocksRaycasts;
  }
  return v;
}

UILayoutStamp::Change UILayoutStamp::Compare(std::span<Canvas* const> canvases, const UITree& tree,
                                             int screenWidth, int screenHeight, float screenDpi,
                                             std::vector<int>& changedNodes) const {
  // Only the last loop fills this list, so it is empty when the answer is kShape. With kNodes it
  // holds the indices of the nodes to lay out again, in ascending order.
  changedNodes.clear();
  if (!recorded_ || screenWidth != screenWidth_ || screenHeight != screenHeight_ ||
      screenDpi != screenDpi_)
    return Change::kShape;
  // The list's own canvases first: only then are the tree's canvas pointers known to be live.
  if (!std::equal(canvases.begin(), canvases.end(), canvases_.begin(), canvases_.end()))
    return Change::kShape;
  // Record fills canvasSubtrees_ from the same span as canvases_, so the match above also makes
  // this index valid.
  for (size_t i = 0; i < canvases.size(); ++i)
    if (canvases[i]->transform().subtreeVersion() != canvasSubtrees_[i]) return Change::kShape;
  // Every node lies in one of these subtrees, so node pointers are live once they matched.
  const auto& infos = tree.canvases();
  // A changed canvas value, such as the sorting order, counts as a shape change, since it can
  // affect the canvas as a whole and not just single nodes.
  if (infos.size() != treeCanvases_.size()) return Change::kShape;
  for (size_t i = 0; i < infos.size(); ++i)
    if (!(Read(*infos[i].canvas) == treeCanvases_[i])) return Change::kShape;
  const auto& nodes = tree.nodes();
  if (nodes.size() != nodes_.size()) return Change::kShape;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!(Read(nodes[i]) == nodes_[i])) changedNodes.push_back(static_cast<int>(i));
  return changedNodes.empty() ? Change::kNone : Change::kNodes;
}

void UILayoutStamp::RecordNodes(const UITree& tree, std::span<const int> nodes) {
  // Meant for the indices Compare returned for this same tree. The entries are overwritten in
  // place and nodes_ is not resized, so a tree with other nodes needs a full Record.
  for (int i : nodes)
    nodes_[i] = Read(tree.nodes()[i]);
}

void UILayoutStamp::Record(std::span<Canvas* const> canvases, const UITree& tree, int screenWidth,
                           int screenHeight, float screenDpi) {
  // Call this after the layout, before the components change again: a value altered in between
  // would be stored as if it had been laid out.
  recorded_ = true;
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  screenDpi_ = screenDpi;
  // Kept as addresses to compare. Compare does not follow a stored pointer, as the canvas behind
  // it may be gone.
  canvases_.assign(canvases.begin(), canvases.end());
  canvasSubtrees_.clear();
  for (const Canvas* canvas : canvases)
    canvasSubtrees_.push_back(canvas->transform().subtreeVersion());
  treeCanvases_.clear();
  for (const UICanvasInfo& info : tree.canvases())
    treeCanvases_.push_back(Read(*info.canvas));
  nodes_.clear();
  for (const UINode& node : tree.nodes())
    nodes_.push_back(Read(node));
}

// ---------------------------------------------------------------------------------------------
// Draw list

bool UIDrawStamp::Same(const ItemValues& kept, const Graphic& graphic, bool isText) {
  const std::string& name = graphic.gameObject().Name();
  // The name is compared by buffer address and length because the draw item holds a view of it. A
  // rename of equal length in the same buffer passes, and the view then shows the new letters.
  if (graphic.color != kept.color || name.data() != kept.nameData || name.size() != kept.nameSize)
    return false;
  if (isText) {
    // The cast relies on the item's kind, which AddCanvas set from a dynamic_cast of this same
    // graphic.
    const auto& text = static_cast<const Text&>(graphic);
    // Both tests are needed. A new address means the item's view points at the old buffer, while
    // an edit in place from "10" to "11" keeps the address and shows only in the content.
    return text.text.data() == kept.contentData && text.text == kept.content &&
           text.fontSize == kept.fontSize && text.bold == kept.bold &&
           text.alignment == kept.alignment && text.verticalAlignment == kept.verticalAlignment &&
           text.outlineWidth == kept.outlineWidth && text.outlineColor == kept.outlineColor &&
           text.shrinkToFit == kept.shrinkToFit;
  }
  const auto& image = static_cast<const Image&>(graphic);
  return image.sprite.data() == kept.contentData && image.sprite == kept.content &&
         image.fillMethod == kept.fillMethod && image.fillAmount == kept.fillAmount &&
         image.cornerRadius == kept.cornerRadius;
}

// The counterpart of Same: a field that reaches the draw item must be stored here and compared
// there, or a change to it leaves the old list in use.
void UIDrawStamp::Keep(ItemValues& kept, const Graphic& graphic, bool isText) {
  const std::string& name = graphic.gameObject().Name();
  kept.color = graphic.color;
  kept.nameData = name.data();
  kept.nameSize = name.size();
  if (isText) {
    const auto& text = static_cast<const Text&>(graphic);
    kept.content = text.text;  // reuses the copy's buffer
    kept.contentData = text.text.data();
    kept.fontSize = text.fontSize;
    kept.bold = text.bold;
    kept.alignment = text.alignment;
    kept.verticalAlignment = text.verticalAlignment;
    kept.outlineWidth = text.outlineWidth;
    kept.outlineColor = text.outlineColor;
    kept.shrinkToFit = text.shrinkToFit;
  } else {
    // An entry that held a text before keeps its old text fields. They do no harm, since Same
    // reads only the fields of the item's kind.
    const auto& image = static_cast<const Image&>(graphic);
    kept.content = image.sprite;
    kept.contentData = image.sprite.data();
    kept.fillMethod = image.fillMethod;
    kept.fillAmount = image.fillAmount;
    kept.cornerRadius = image.cornerRadius;
  }
}

bool UIDrawStamp::Matches(uint64_t layoutPass, const UITree& tree, const UIDrawList& list,
                          const Matrix4& view) {
  // The same layout pass: the tree's pointers were checked live by its own stamp.
  if (!recorded_ || layoutPass != layoutPass_) return false;
  // Sorted again with the current view, because a camera move can swap two canvases. A move that
  // keeps their order still matches.
  UIDrawList::SortWorldCanvases(tree, view, order_);
  const auto& drawn = list.canvases();
  // Build puts the world-space canvases first, so entry k of the list pairs with entry k of the
  // order. Screen-space canvases need no test here, as their matrix is fixed.
  if (drawn.size() < order_.size()) return false;
  for (size_t k = 0; k < order_.size(); ++k) {
    const int index = order_[k].second;
    if (drawn[k].canvasIndex != index ||
        drawn[k].model != tree.canvases()[index].canvas->transform().localToWorldMatrix())
      return false;
  }
  const auto& items = list.items();
  // The equal count makes it valid to pair items and kept values by index below.
  if (items.size() != items_.size()) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    // The node index still fits the tree because the layout pass is the one the list was recorded
    // with.
    const Graphic& graphic = *tree.nodes()[items[i].node].graphic;
    if (!Same(items_[i], graphic, items[i].kind == UIDrawItem::Kind::Text)) return false;
  }
  return true;
}

void UIDrawStamp::Record(uint64_t layoutPass, const UITree& tree, const UIDrawList& list) {
  recorded_ = true;
  layoutPass_ = layoutPass;
  const auto& items = list.items();
  // Resizing keeps the existing entries, so their string buffers can be reused by Keep.
  items_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    Keep(items_[i], *tree.nodes()[items[i].node].graphic, items[i].kind == UIDrawItem::Kind::Text);
}

}  // namespace engine
