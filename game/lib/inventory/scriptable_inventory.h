#pragma once
// ScriptableInventory: a shared data asset through which other parts reach a scene inventory.
// A ScriptableInventoryConnector on the inventory's object connects it at creation.
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/inventory.h"

namespace Korvale::Inventory {

class ScriptableInventory : public engine::Asset {
  BH_OBJECT(ScriptableInventory, engine::Asset)

  /// The connected inventory; nullptr before a connector ran or once it was destroyed.
  Inventory* ConnectedInventory() const { return connectedInventory_.Get(); }
  void SetConnectedInventory(Inventory* inventory) { connectedInventory_ = inventory; }

 private:
  engine::Ref<Inventory> connectedInventory_;
};

}  // namespace Korvale::Inventory
