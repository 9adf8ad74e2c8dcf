#include "engine/render/material_asset.h"

namespace engine {
BH_REFLECT(Material) {
  return TypeBuilder<Material>("Material")
      .Field<&Material::color>("color")
      .Field<&Material::texture>("texture")
      .Field<&Material::textureOffset>("textureOffset")
      .Field<&Material::textureScale>("textureScale")
      .Field<&Material::unlit>("unlit")
      .Build();
}
}  // namespace engine
