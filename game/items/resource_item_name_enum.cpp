/*
 * Converts resource kinds to names and back through one table expanded from
 * BH_RESOURCE_ITEM_NAMES, so a kind's value is also its index there.
 */
#include "game/items/resource_item_name_enum.h"

#include <array>

namespace {

#define BH_RESOURCE_ITEM_TEXT(name_) #name_,
constexpr std::array<std::string_view, kResourceItemNameCount> kNames = {
    BH_RESOURCE_ITEM_NAMES(BH_RESOURCE_ITEM_TEXT)};
#undef BH_RESOURCE_ITEM_TEXT

}  // namespace

std::string_view ToString(ResourceItemNameEnum kind) {
  const auto index = static_cast<int32_t>(kind);
  // Checked while still signed, before the size_t cast: -1 and 5 both give an empty view.
  if (index < 0 || index >= kResourceItemNameCount) return {};
  return kNames[static_cast<size_t>(index)];
}

std::optional<ResourceItemNameEnum> ResourceItemNameFromString(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<ResourceItemNameEnum>(i);
  return std::nullopt;
}

const std::string& ResourceItemNamesText() {
  // Built on the first call, then shared by later ones.
  static const std::string text = [] {
    std::string out;
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (i > 0) out += ", ";
      out += kNames[i];
    }
    return out;
  }();
  return text;
}
