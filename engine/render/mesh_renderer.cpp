#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"

namespace engine {

BH_REFLECT(MeshRenderer) {
  return TypeBuilder<MeshRenderer>("MeshRenderer")
      .Field<&MeshRenderer::mesh>("mesh")
      .Field<&MeshRenderer::color>("color")
      .Field<&MeshRenderer::material>("material")
      .Field<&MeshRenderer::castShadows>("castShadows")
      .Build();
}

Bounds MeshRenderer::localBounds() const {
  if (mesh == "plane") return {{0, 0, 0}, {0.5f, 0, 0.5f}};
  return {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
}

Bounds MeshRenderer::bounds() const { return localBounds().Transformed(transform().localToWorldMatrix()); }

}  // namespace engine
