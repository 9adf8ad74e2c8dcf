#pragma once
// InventoryItemMap: counts by item name in the order names were first added. Entries are never
// removed. Lookups by name go through a hash index; iteration walks the entries in order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvale::Inventory {

class InventoryItemMap {
 public:
  using Entry = std::pair<std::string, int32_t>;

  /// The entries, in first-added order.
  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  /// The count under `name`, or nullptr when the name was never added.
  const int32_t* Find(std::string_view name) const;
  /// The count under `name`, added at the end with 0 when missing. Valid until the next insert.
  int32_t& FindOrAdd(std::string_view name);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

}  // namespace Korvale::Inventory
