#pragma once
// ColliderExtensions: finds the Inventory on a collider's object, remembering the answer per
// collider for the rest of the run. A remembered inventory that was destroyed since reads as
// none; a collider first seen without an inventory stays without one.
#include "engine/physics/collider.h"
#include "game/lib/inventory/inventory.h"

namespace Korvale::Extensions {

class ColliderExtensions {
 public:
  ColliderExtensions() = delete;

  /// The Inventory on the collider's object, or nullptr. Main thread only.
  static Korvale::Inventory::Inventory* GetInventory(const engine::Collider& collider);
};

}  // namespace Korvale::Extensions
