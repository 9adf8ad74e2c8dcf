/*
 * Places a slot on its grid cell at the moment SetStackAndCellIndex assigns it. The grid computes
 * the placement and this object's transform receives it.
 */
#include "game/lib/stacking/stack_transform.h"

#include "engine/core/transform.h"
#include "game/lib/stacking/stack_layout_grid3d.h"

namespace Korvale::Stacking {

BH_REFLECT(StackTransform) {
  return engine::TypeBuilder<StackTransform>("StackTransform")
      .Field<&StackTransform::_stackCellIndex>("_stackCellIndex")
      .Field<&StackTransform::_stackGrid>("_stackGrid")
      .Build();
}

void StackTransform::SetStackAndCellIndex(StackLayout_Grid3D& stackGrid, int32_t stackCellIndex) {
  _stackGrid = &stackGrid;
  _stackCellIndex = stackCellIndex;
  // Reads the grid and index from the fields, so both must be stored first.
  UpdateWorldLocation();
}

void StackTransform::UpdateWorldLocation() {
  const StackLayout_Grid3D* grid = _stackGrid.Get();
  if (!grid) return;
  const StackCellPlacement cell = grid->IndexToWorldPosition(_stackCellIndex);
  transform().SetPositionAndRotation(cell.position, cell.rotation);
  // Position and rotation are world values, but the scale is local, so a scaled parent still
  // affects the slot's size.
  transform().SetLocalScale(cell.scale);
}

}  // namespace Korvale::Stacking
