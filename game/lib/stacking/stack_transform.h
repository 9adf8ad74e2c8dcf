#pragma once
// StackTransform: a slot, an empty object at one cell of one grid that carries one stacked item
// as its child. Also used on its own as a fixed destination point (no grid, never re-placed).
// A slot stands for its own object's placement wherever a placement target is expected.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace Korvale::Stacking {

class StackLayout_Grid3D;

class StackTransform : public engine::Component {
  BH_OBJECT(StackTransform, engine::Component)

  /// The cell this slot occupies; written by SetStackAndCellIndex.
  int32_t _stackCellIndex = 0;
  /// The grid this slot belongs to; none for a fixed point.
  engine::Ref<StackLayout_Grid3D> _stackGrid;

  /// Stores grid and index, then places the slot at once: world position and rotation of the
  /// cell, local scale = the grid's `cellsScale`. The slot does not follow later grid edits.
  void SetStackAndCellIndex(StackLayout_Grid3D& stackGrid, int32_t stackCellIndex);

  /// The slot's own placement node.
  operator engine::Transform&() const { return transform(); }

 private:
  void UpdateWorldLocation();
};

}  // namespace Korvale::Stacking
