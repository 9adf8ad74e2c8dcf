/*
 * Links an item state to the ResourceItem beside it, so that derived states can reach the item's
 * parts.
 */
#include "game/items/resource_stat.h"

#include "engine/log/log.h"
#include "game/items/resource_item.h"

void ResourceStat::OnInit() {
  Korvale::FSM::State::OnInit();
  resourceItem = GetComponent<ResourceItem>();
  // Initialisation carries on without an item, so derived states must test the reference.
  if (!resourceItem)
    engine::log::Error("items: {0}: {1} needs a ResourceItem on its own object", Name(),
                       Type().name);
}

BH_REFLECT(ResourceStat) {
  return engine::TypeBuilder<ResourceStat>("ResourceStat").Build();
}
