#pragma once
// ResourceItemsList: the item catalogue, a shared data asset listing one item template per
// resource kind (assets/data/resourceItemsList.json), in the order the HUD shows the counters.
// Searched by resource name, usually an enumerator name of ResourceItemNameEnum. Each
// template names its ResourceKind asset (icon, colour, selling).
//
// When it loads, the catalogue checks itself against the enumeration (one template per kind,
// each with a kind asset whose icon recipe draws) and logs every problem as an error line
// naming the file and the item, which fails `brickhaul validate`; then it registers each
// template's `resourceIcon` sprite with its kind's recipe.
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

  /// What is wrong with the catalogue, one text per problem ("item 2 (templates/items/log):
  /// …"); empty when every kind has exactly one template with a drawable icon recipe.
  std::vector<std::string> Problems() const;
  /// Registers the icon sprite of every template that has a drawable recipe.
  void RegisterIcons() const;

  /// Logs Problems() as error lines and registers the icons.
  void OnLoaded() override;
};
