#include "game/items/resource_item.h"

BH_REFLECT(ResourceItem) {
  return engine::TypeBuilder<ResourceItem>("ResourceItem")
      .Field<&ResourceItem::resourceName>("resourceName")
      .Field<&ResourceItem::resourceIcon>("resourceIcon")
      .Build();
}
