#pragma once
// ResourceItemsList: the item catalogue, a shared data asset listing the item templates
// (assets/data/resourceItemsList.json). Searched by resource name, usually an enumerator name
// of ResourceItemNameEnum.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_fwd.h"

class ResourceItemsList : public engine::Asset {
  BH_OBJECT(ResourceItemsList, engine::Asset)

  /// Designer input: the template items, in catalogue order.
  std::vector<engine::Ref<ResourceItem>> resourceItemsList;

  /// The template list.
  const std::vector<engine::Ref<ResourceItem>>& AllResourceItems() const {
    return resourceItemsList;
  }
  /// The first template whose resourceName equals `resourceName` (ordinal, case-sensitive);
  /// null, with the error line "can't find item <name>", when there is none.
  ResourceItem* GetItemTemplate(std::string_view resourceName) const;
  /// The template of a kind, searched by the enumerator's name.
  ResourceItem* GetItemTemplate(ResourceItemNameEnum kind) const;
};
