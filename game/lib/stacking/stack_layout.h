#pragma once
// StackLayout: turns a cell index of a pile into a world placement. Abstract; the one layout in
// use is StackLayout_Grid3D.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace Korvale::Stacking {

/// World placement of one cell: where a slot sits, how it is turned and its local scale.
struct StackCellPlacement {
  engine::Vector3 position{0, 0, 0};
  engine::Quaternion rotation{1, 0, 0, 0};
  engine::Vector3 scale{1, 1, 1};
};

class StackLayout : public engine::Component {
  BH_OBJECT(StackLayout, engine::Component)

  /// Placement of cell `cellIndex` (0 = first cell). Pure: changes nothing.
  virtual StackCellPlacement IndexToWorldPosition(int32_t cellIndex) const = 0;
};

}  // namespace Korvale::Stacking
