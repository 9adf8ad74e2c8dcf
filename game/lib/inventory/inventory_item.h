#pragma once
#include <string>

namespace Korvale::Inventory {

/// Anything an inventory can count: it names its kind.
class IInventoryItem {
 public:
  virtual ~IInventoryItem() = default;
  virtual const std::string& ItemName() const = 0;
};

}  // namespace Korvale::Inventory
