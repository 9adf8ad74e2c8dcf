/*
 * Turns each inventory change event into at most one sound, chosen by the sign of the change and,
 * for gains, by the item's name.
 */
#include "game/hud/inventory_sounds.h"

#include "engine/log/log.h"
#include "game/items/resource_item.h"
#include "game/shell/game_sounds.h"
#include "game/stacking/resource_inventory.h"

void InventorySounds::Start() {
  if (resourceInventory)
    resourceInventory->OnResourceChangeEvent.Add(this, &InventorySounds::OnResourceChange);
  else
    engine::log::Error("hud: InventorySounds on '{0}' has no resourceInventory",
                       gameObject().Name());
}

void InventorySounds::OnResourceChange(ResourceItem* item, int changeAmount) {
  // A zero change is neither a gain nor a loss, and the name test below needs an item.
  if (!item || changeAmount == 0) return;
  // The sign is tested first, so cash paid out plays the sell sound, not the cash one.
  if (changeAmount < 0)
    GameSoundPlayer::Play(SoundType::sell);
  else
    GameSoundPlayer::Play(item->resourceName == "cash" ? SoundType::cash : SoundType::pickup);
}

BH_REFLECT(InventorySounds) {
  return engine::TypeBuilder<InventorySounds>("InventorySounds")
      .Field<&InventorySounds::resourceInventory>("resourceInventory")
      .Build();
}
