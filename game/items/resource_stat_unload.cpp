/*
 * Registers the state's type without fields, as it adds no data.
 */
#include "game/items/resource_stat_unload.h"

BH_REFLECT(ResourceStat_Unload) {
  return engine::TypeBuilder<ResourceStat_Unload>("ResourceStat_Unload").Build();
}
