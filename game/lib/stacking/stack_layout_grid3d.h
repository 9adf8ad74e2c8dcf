#pragma once
// StackLayout_Grid3D: a regular 3D grid of cells fixed to its object. Cells fill a row along the
// local x axis (column fastest), then rows along local z, then layers upward along local y.
// Rows and columns are centred on the reference point; layers grow up from it.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "game/lib/stacking/stack_layout.h"

namespace engine {
class MeshRenderer;
}

namespace Korvale::Stacking {

class StackLayout_Grid3D : public StackLayout {
  BH_OBJECT(StackLayout_Grid3D, StackLayout)

  /// Cells along local z in one layer; at least 1.
  int32_t rows = 0;
  /// Cells along local x in one row; at least 1.
  int32_t cols = 0;
  /// Local position of the reference point: the middle of the bottom layer.
  engine::Vector3 center{0, 0, 0};
  /// Local rotation applied to the cell offsets and combined into every cell's rotation.
  engine::Quaternion rotation{1, 0, 0, 0};
  /// Gap between neighbouring cells, per axis (local units).
  engine::Vector3 cellsSpace{0, 0, 0};
  /// Size factor of a cell per axis; also the local scale of every slot.
  engine::Vector3 cellsScale{1, 1, 1};
  /// Optional: when set, cell sizes follow this mesh's size.
  engine::Ref<engine::MeshRenderer> scaleReference;

  /// World position, world rotation (object's, then `rotation`) and scale (`cellsScale`).
  StackCellPlacement IndexToWorldPosition(int32_t cellIndex) const override;
  /// Splits an index into row, column and layer (truncating division).
  void IndexDecompose(int32_t cellIndex, int32_t& row, int32_t& col, int32_t& layer) const;

  /// Size of one cell: `cellsScale`, times the reference's world bounds size and its own local
  /// scale when a scale reference is set. Derived on every call.
  engine::Vector3 FixedScale() const;
  /// Reference point in use: `center`, raised by half the reference's bounds height times
  /// `cellsScale.y` when a scale reference is set. Derived on every call.
  engine::Vector3 FixedCenter() const;

 private:
  struct Dims {
    int32_t rows;
    int32_t cols;
  };
  /// `rows` and `cols`, each at least 1; a smaller value is reported once per field.
  Dims CheckedDims() const;
  void ReportBadDim(const char* field, int32_t value, bool& reported) const;

  mutable bool rowsReported_ = false;
  mutable bool colsReported_ = false;
};

}  // namespace Korvale::Stacking
