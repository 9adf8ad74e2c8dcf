/*
 * Binds the kind asset's fields to their data names; iconColors is declared as required.
 */
#include "game/items/resource_kind.h"

BH_REFLECT(ResourceKind) {
  return engine::TypeBuilder<ResourceKind>("ResourceKind")
      .Field<&ResourceKind::iconShape>("iconShape")
      .Required<&ResourceKind::iconColors>("iconColors")
      .Field<&ResourceKind::harvestToSell>("harvestToSell")
      .Build();
}
