#include "game/items/resource_items_list.h"

#include "engine/log/log.h"
#include "game/items/resource_item_name_enum.h"

ResourceItem* ResourceItemsList::GetItemTemplate(std::string_view resourceName) const {
  for (const engine::Ref<ResourceItem>& entry : resourceItemsList) {
    ResourceItem* item = entry.Get();
    if (item && item->resourceName == resourceName) return item;
  }
  engine::log::Error("can't find item {0}", resourceName);
  return nullptr;
}

ResourceItem* ResourceItemsList::GetItemTemplate(ResourceItemNameEnum kind) const {
  return GetItemTemplate(ToString(kind));
}

BH_REFLECT(ResourceItemsList) {
  return engine::TypeBuilder<ResourceItemsList>("ResourceItemsList")
      .Field<&ResourceItemsList::resourceItemsList>("resourceItemsList")
      .Build();
}
