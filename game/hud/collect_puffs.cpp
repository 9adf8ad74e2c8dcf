/*
 * Listens to the inventory's change event and plays one pooled effect per gain, at the `at`
 * transform or, without one, at this object's own position. Nothing is subscribed when a needed
 * reference is missing.
 */
#include "game/hud/collect_puffs.h"

#include "engine/log/log.h"
#include "game/shell/particle_pool.h"
#include "game/stacking/resource_inventory.h"

void CollectPuffs::Start() {
  if (!resourceInventory || !puff) {
    engine::log::Error("hud: CollectPuffs on '{0}' needs a resourceInventory and a puff",
                       gameObject().Name());
    return;
  }
  resourceInventory->OnResourceChangeEvent.Add(this, &CollectPuffs::OnResourceChange);
  puff->PreLoad();
}

void CollectPuffs::OnResourceChange(ResourceItem* /*item*/, int changeAmount) {
  // Losses and zero changes play nothing. The amount does not scale the effect: a gain of 5 in one
  // event gives one puff.
  if (changeAmount <= 0 || !puff) return;
  const engine::Vector3 where = at ? at->position() : transform().position();
  puff->Play(where, size, true);
}

BH_REFLECT(CollectPuffs) {
  return engine::TypeBuilder<CollectPuffs>("CollectPuffs")
      .Field<&CollectPuffs::resourceInventory>("resourceInventory")
      .Field<&CollectPuffs::puff>("puff")
      .Field<&CollectPuffs::at>("at")
      .Field<&CollectPuffs::size>("size")
      .Build();
}
