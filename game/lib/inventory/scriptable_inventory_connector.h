#pragma once
// ScriptableInventoryConnector: at creation, connects its asset to the Inventory on its own
// object (add the Inventory first).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/scriptable_inventory.h"

namespace Korvale::Inventory {

class ScriptableInventoryConnector : public engine::Component {
  BH_OBJECT(ScriptableInventoryConnector, engine::Component)

  /// Designer input: the asset to connect.
  engine::Ref<ScriptableInventory> scriptableInventory;

  void Awake() override;
};

}  // namespace Korvale::Inventory
