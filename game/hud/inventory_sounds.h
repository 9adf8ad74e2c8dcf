#pragma once
// InventorySounds: the player's inventory heard. Every count change plays a sound by type:
// an item gained plays "pickup" ("cash" for cash), an item given away plays "sell". Sounds go
// through GameSoundPlayer, so the settings' sound switch silences them.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class ResourceItem;
class ResourceInventory;

class InventorySounds : public engine::Component {
  BH_OBJECT(InventorySounds, engine::Component)

  engine::Ref<ResourceInventory> resourceInventory;

  void Start() override;
  void OnResourceChange(ResourceItem* item, int changeAmount);
};
