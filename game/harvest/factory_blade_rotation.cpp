/*
 * Registers the marker type by name, with no fields or operations.
 */
#include "game/harvest/factory_blade_rotation.h"

BH_REFLECT(FactoryBladeRotation) {
  return engine::TypeBuilder<FactoryBladeRotation>("FactoryBladeRotation").Build();
}
