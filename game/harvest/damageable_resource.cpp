/*
 * Turns a damageable's health changes into dropped items. Awake fills the held count and
 * subscribes to the damageable's events; from then on OnHPChanged lowers the count as items go
 * out, and a revive refills it.
 */
#include "game/harvest/damageable_resource.h"

#include "engine/core/transform.h"
#include "engine/math/math.h"

BH_REFLECT(DamageableResource) {
  return engine::TypeBuilder<DamageableResource>("DamageableResource")
      .Required<&DamageableResource::damageable>("damageable")
      .Required<&DamageableResource::resourceItem>("resourceItem")
      .Field<&DamageableResource::resourceCount_total>("resourceCount_total")
      .Build();
}

void DamageableResource::Awake() {
  resourceCount_current = resourceCount_total;
  Damageable* target = damageable.Get();
  if (!target) return;
  target->HPChangedEvent.Add(this, &DamageableResource::OnHPChanged);
  target->AfterReviveEvent.Add(this, &DamageableResource::OnAfterRevive);
}

void DamageableResource::OnAfterRevive() {
  resourceCount_current = resourceCount_total;
}

void DamageableResource::OnHPChanged(DamagePack pack) {
  const float keep = pack.hpPercentage * static_cast<float>(resourceCount_total);
  // Rounding down holds back a partly earned item. With a total of 4 and all held, 60% health
  // gives floor(4 - 2.4) = 1 released and 3 left; at 50%, floor(3 - 2) = 1 more. If health rises,
  // n is 0 or negative and the loop is skipped.
  const int32_t n = engine::math::FloorToInt(static_cast<float>(resourceCount_current) - keep);
  const ResourceItem* original = resourceItem.Get();
  for (int32_t i = 0; i < n; ++i) {
    // Without a template the count still falls, so a fixed scene releases the right number.
    if (original) {
      ResourceItem* item = original->Create(&transform(), transform().position());
      if (item && item->resourceStat_Drop) item->resourceStat_Drop->isDropAgainstPlayer = true;
    }
    --resourceCount_current;
  }
}
