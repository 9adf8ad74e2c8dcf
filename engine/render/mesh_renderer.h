#pragma once
// MeshRenderer: draws a mesh (a built-in primitive or a model asset) with a material on its
// object. Everything here is plain state; the renderer only reads it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/bounds.h"

namespace engine {

class MeshRenderer : public Component {
  BH_OBJECT(MeshRenderer, Component)

  /// "box", "cylinder", "cone", "sphere", "plane", "roundedBox", or a model asset path.
  std::string mesh = "box";
  Color color{1, 1, 1, 1};
  /// Name of a loadable material; empty uses `color` alone.
  std::string material;
  bool castShadows = true;

  /// Mesh bounds in the object's local space (unit primitives span −0.5..0.5).
  Bounds localBounds() const;
  /// World-space box around the mesh.
  Bounds bounds() const;
};

}  // namespace engine
