/*
 * Computes the world placement of a grid cell. IndexToWorldPosition splits the index into row,
 * column and layer, scales these by a pitch of gap plus cell size, and carries the result through
 * the object's transform. Only the two reported flags persist between calls, so a changed field
 * takes effect at the next call.
 */
#include "game/lib/stacking/stack_layout_grid3d.h"

#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/mesh_renderer.h"

namespace Korvale::Stacking {

BH_REFLECT(StackLayout_Grid3D) {
  return engine::TypeBuilder<StackLayout_Grid3D>("StackLayout_Grid3D")
      .Field<&StackLayout_Grid3D::rows>("rows")
      .Field<&StackLayout_Grid3D::cols>("cols")
      .Field<&StackLayout_Grid3D::center>("center")
      .Field<&StackLayout_Grid3D::rotation>("rotation")
      .Field<&StackLayout_Grid3D::cellsSpace>("cellsSpace")
      .Field<&StackLayout_Grid3D::cellsScale>("cellsScale")
      .Field<&StackLayout_Grid3D::scaleReference>("scaleReference")
      .Build();
}

void StackLayout_Grid3D::ReportBadDim(const char* field, int32_t value, bool& reported) const {
  if (reported) return;
  reported = true;
  engine::log::Error("stacking: {0} on '{1}' has {2} {3}; it must be at least 1", Type().name,
                     gameObject().Name(), field, value);
}

StackLayout_Grid3D::Dims StackLayout_Grid3D::CheckedDims() const {
  Dims d{rows, cols};
  if (d.rows < 1) {
    ReportBadDim("rows", rows, rowsReported_);
    d.rows = 1;
  }
  if (d.cols < 1) {
    ReportBadDim("cols", cols, colsReported_);
    d.cols = 1;
  }
  return d;
}

void StackLayout_Grid3D::IndexDecompose(int32_t cellIndex, int32_t& row, int32_t& col,
                                        int32_t& layer) const {
  // CheckedDims keeps both factors at 1 or more, so unset fields cannot cause a division by zero.
  // With 2 rows and 3 columns, index 10 gives layer 1 and remainder 4, hence row 1, column 1.
  const Dims d = CheckedDims();
  const int32_t n = d.rows * d.cols;
  layer = cellIndex / n;
  const int32_t r = cellIndex % n;
  row = r / d.cols;
  col = r % d.cols;
}

engine::Vector3 StackLayout_Grid3D::FixedScale() const {
  const engine::MeshRenderer* ref = scaleReference.Get();
  if (!ref) return cellsScale;
  return cellsScale * ref->bounds().size() * ref->transform().localScale();
}

engine::Vector3 StackLayout_Grid3D::FixedCenter() const {
  const engine::MeshRenderer* ref = scaleReference.Get();
  if (!ref) return center;
  // A reference 2 units high with `cellsScale.y` 0.5 raises the centre by 0.5.
  return center + engine::Vector3(0, ref->bounds().size().y * cellsScale.y * 0.5f, 0);
}

StackCellPlacement StackLayout_Grid3D::IndexToWorldPosition(int32_t cellIndex) const {
  const Dims d = CheckedDims();
  int32_t row = 0, col = 0, layer = 0;
  IndexDecompose(cellIndex, row, col, layer);
  const engine::Vector3 pitch = cellsSpace + FixedScale();
  // Subtracting half of (count − 1) centres the cells: 3 columns land at −1, 0 and 1 pitches, 4
  // columns at −1.5 to 1.5. The layer has no such shift.
  const engine::Vector3 offset{
      (static_cast<float>(col) - (static_cast<float>(d.cols) * 0.5f - 0.5f)) * pitch.x,
      static_cast<float>(layer) * pitch.y,
      (static_cast<float>(row) - (static_cast<float>(d.rows) * 0.5f - 0.5f)) * pitch.z};
  // Only the offset is rotated, so the grid turns about its reference point and `center` itself
  // stays put.
  const engine::Vector3 local = rotation * offset + FixedCenter();
  return {transform().TransformPoint(local), transform().rotation() * rotation, cellsScale};
}

}  // namespace Korvale::Stacking
