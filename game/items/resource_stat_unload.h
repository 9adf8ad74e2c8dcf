#pragma once
// ResourceStat_Unload: the item's third state. It has no behaviour and nothing enters it.
#include "engine/core/type_info.h"
#include "game/items/resource_stat.h"

class ResourceStat_Unload : public ResourceStat {
  BH_OBJECT(ResourceStat_Unload, ResourceStat)
};
