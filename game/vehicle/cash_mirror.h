#pragma once
// CashMirror: keeps the persisted Cash value ("PlayerMoney", what the HUD's cash text shows)
// equal to the player's cash count, the inventory's "cash", which is the money the game spends:
// set before the first frame and written whenever that count changes. Without it Cash would
// stay at its stored value while the player collects and spends cash.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {
class Transform;
}
class ResourceInventory;

class CashMirror : public engine::Component {
  BH_OBJECT(CashMirror, engine::Component)

  /// The player's inventory.
  engine::Ref<ResourceInventory> inventory;

  void Start() override;

 private:
  void OnChanged(const std::string& name, int32_t oldValue, int32_t newValue,
                 engine::Transform* origin);
};
