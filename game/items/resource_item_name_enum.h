#pragma once
// ResourceItemNameEnum: the resource kinds. The enumerator names double as the items'
// `resourceName`s, and the catalogue is searched with them. Everything else about a kind (its
// template, icon, colour, counter order) is data: the catalogue (data/resourceItemsList) and
// the kind assets it reaches. A new kind is one name at the end of BH_RESOURCE_ITEM_NAMES plus
// its data.
//
// Headers that only hold or pass a kind include resource_item_name_fwd.h instead, so a new
// kind recompiles only the files that name the kinds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/field_traits.h"
#include "game/items/resource_item_name_fwd.h"

// The kinds in value order: brick 0, stone 1, log 2, woodPlank 3, cash 4.
#define BH_RESOURCE_ITEM_NAMES(X) X(brick) X(stone) X(log) X(woodPlank) X(cash)

#define BH_RESOURCE_ITEM_ENUMERATOR(name_) name_,
enum class ResourceItemNameEnum : int32_t { BH_RESOURCE_ITEM_NAMES(BH_RESOURCE_ITEM_ENUMERATOR) };
#undef BH_RESOURCE_ITEM_ENUMERATOR

#define BH_RESOURCE_ITEM_ONE(name_) +1
/// The number of kinds.
inline constexpr int32_t kResourceItemNameCount = 0 BH_RESOURCE_ITEM_NAMES(BH_RESOURCE_ITEM_ONE);
#undef BH_RESOURCE_ITEM_ONE

BH_ENUM_SIZE(ResourceItemNameEnum, kResourceItemNameCount)

/// The kind's resource name ("brick" … "cash"); empty for a value outside the enumeration.
std::string_view ToString(ResourceItemNameEnum kind);

/// The kind a resource name stands for (ordinal, case-sensitive); none for another text.
std::optional<ResourceItemNameEnum> ResourceItemNameFromString(std::string_view name);

/// Every kind's name for a message: "brick, stone, log, woodPlank, cash".
const std::string& ResourceItemNamesText();
