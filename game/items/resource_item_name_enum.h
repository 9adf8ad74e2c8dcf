#pragma once
// ResourceItemNameEnum: the resource kinds. The enumerator names double as the items'
// `resourceName`s, and the catalogue is searched with them.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/type_info.h"

enum class ResourceItemNameEnum : int32_t {
  brick = 0,
  stone = 1,
  log = 2,
  woodPlank = 3,
  cash = 4,
};
BH_ENUM_SIZE(ResourceItemNameEnum, 5)

namespace resource_item_names {
/// The kinds' names, indexed by enumerator value.
inline constexpr std::array<std::string_view, 5> kNames = {"brick", "stone", "log", "woodPlank",
                                                           "cash"};
}  // namespace resource_item_names

/// The kind's resource name ("brick" … "cash"); empty for a value outside the enumeration.
constexpr std::string_view ToString(ResourceItemNameEnum kind) {
  const auto index = static_cast<int32_t>(kind);
  if (index < 0 || index >= static_cast<int32_t>(resource_item_names::kNames.size())) return {};
  return resource_item_names::kNames[static_cast<size_t>(index)];
}

/// The kind a resource name stands for (ordinal, case-sensitive); none for another text.
constexpr std::optional<ResourceItemNameEnum> ResourceItemNameFromString(std::string_view name) {
  for (size_t i = 0; i < resource_item_names::kNames.size(); ++i)
    if (resource_item_names::kNames[i] == name) return static_cast<ResourceItemNameEnum>(i);
  return std::nullopt;
}
