/*
 * Boxes a transformed box again from its moved centre and extents, without visiting the eight
 * corners.
 */
#include "engine/math/bounds.h"

#include <cmath>

namespace engine {

Bounds Bounds::Transformed(const Matrix4& m) const {
  Vector3 c = Vector3(m * Vector4(center, 1.0f));
  Vector3 e{0, 0, 0};
  // Absolute values keep rotated or mirrored axes from cancelling each other out.
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k)
      e[axis] += std::fabs(m[k][axis]) * extents[k];
  return {c, e};
}

}  // namespace engine
