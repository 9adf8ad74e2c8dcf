#pragma once
// Text pictures of a UI pass, to compare passes: every node's layout and every drawn item's
// fields, one line each.
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tree.h"

namespace uitest {

using engine::Color;
using engine::UICanvasInfo;
using engine::UIDrawCanvas;
using engine::UIDrawItem;
using engine::UIDrawList;
using engine::UINode;
using engine::UIRect;
using engine::UITree;

inline std::string Describe(const UIRect& r) {
  std::ostringstream out;
  out.precision(9);  // floats to the last bit
  out << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height;
  return out.str();
}

inline std::string Describe(const Color& c) {
  std::ostringstream out;
  out.precision(9);  // floats to the last bit
  out << c.r << ',' << c.g << ',' << c.b << ',' << c.a;
  return out.str();
}

/// Everything a pass gives drawing and hit testing.
inline std::string Describe(const UITree& tree, const UIDrawList& list) {
  std::ostringstream out;
  out.precision(9);  // floats to the last bit
  for (const UICanvasInfo& c : tree.canvases())
    out << "canvas " << c.canvas->Name() << " k=" << c.pixelsPerUnit << " [" << c.firstNode << ','
        << c.endNode << ")\n";
  for (int i : tree.screenOrder())
    out << "screen " << i << '\n';
  for (const UINode& n : tree.nodes())
    out << "node " << n.object->Name() << " parent=" << n.parent << " rect=" << Describe(n.rect)
        << " alpha=" << n.alpha << " interactable=" << n.interactable
        << " blocks=" << n.blocksRaycasts << " graphic=" << (n.graphic != nullptr)
        << " button=" << n.buttonNode << '\n';
  for (const UIDrawCanvas& c : list.canvases()) {
    out << "draw canvas " << c.canvasIndex << " world=" << c.worldSpace << " model=";
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        out << c.model[col][row] << ' ';
    out << '[' << c.firstItem << ',' << c.endItem << ")\n";
  }
  for (const UIDrawItem& it : list.items())
    out << "item " << it.objectName << " kind=" << static_cast<int>(it.kind)
        << " rect=" << Describe(it.rect) << " color=" << Describe(it.color) << " sprite='"
        << it.sprite << "' fill=" << static_cast<int>(it.fillMethod) << ':' << it.fillAmount
        << " radius=" << it.cornerRadius << " text='" << it.text << "' size=" << it.fontSize
        << " bold=" << it.bold << " align=" << static_cast<int>(it.align) << '/'
        << static_cast<int>(it.verticalAlign) << " outline=" << it.outlineWidth << ' '
        << Describe(it.outlineColor) << '\n';
  return out.str();
}

/// A pass from scratch over the system's registered canvases, beside any it keeps.
inline std::string DescribeFreshPass(const engine::UISystem& ui, int width, int height, float dpi,
                                     const engine::Matrix4& view) {
  std::vector<engine::Canvas*> live;
  for (const engine::Ref<engine::Canvas>& c : ui.canvases())
    if (engine::Canvas* canvas = c.Get()) live.push_back(canvas);
  UITree tree;
  tree.Build(live, width, height, dpi);
  UIDrawList list;
  list.Build(tree, view);
  return Describe(tree, list);
}

}  // namespace uitest
