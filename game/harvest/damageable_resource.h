#pragma once
// DamageableResource: releases a damageable's resource items as it loses health. It holds
// `resourceCount_total` items at full health and never more than ceil(p × total) at health
// fraction p: each change releases the difference, thrown away from the vehicle. At 0 every
// item still held is released; a revive refills the count without releasing anything.
// Items are copies of `resourceItem` under this object, starting at its position.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "game/harvest/damageable.h"
#include "game/items/resource_item.h"

class DamageableResource : public engine::Component {
  BH_OBJECT(DamageableResource, engine::Component)

  // Designer inputs, in declaration order.
  engine::Ref<Damageable> damageable;
  /// The template item released.
  engine::Ref<ResourceItem> resourceItem;
  /// Items released over a full loss of health.
  int32_t resourceCount_total = 4;
  /// Items still held.
  int32_t resourceCount_current = 0;

  void Awake() override;

 private:
  void OnHPChanged(DamagePack pack);
  void OnAfterRevive();
};
