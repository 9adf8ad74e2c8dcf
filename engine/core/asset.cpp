/*
 * Registers the asset base type with reflection under its name alone.
 */
#include "engine/core/asset.h"

namespace engine {
BH_REFLECT(Asset) {
  return TypeBuilder<Asset>("Asset").Build();
}
}  // namespace engine
