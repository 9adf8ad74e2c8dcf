/*
 * Pairs an ordered entry list with a hash index from name to position; positions stay valid
 * because entries are only appended.
 */
#include "game/lib/inventory/inventory_item_map.h"

namespace Korvale::Inventory {

const int32_t* InventoryItemMap::Find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

int32_t& InventoryItemMap::FindOrAdd(std::string_view name) {
  auto it = index_.find(name);
  if (it != index_.end()) return entries_[it->second].second;
  // The size before the append is the new entry's position: the third name gets 2.
  index_.emplace(std::string(name), entries_.size());
  return entries_.emplace_back(std::string(name), 0).second;
}

}  // namespace Korvale::Inventory
