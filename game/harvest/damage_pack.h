#pragma once
// DamagePack: the record a Damageable sends with every health change (HPChangedEvent).
// Passed by value; `Damageable` is a weak handle, absent once the object is destroyed.
#include "engine/core/object.h"

class Damageable;

struct DamagePack {
  DamagePack() = default;
  DamagePack(::Damageable* damageable, float damageAmount, float hpPercentageAfter)
      : Damageable(damageable), DamageAmount(damageAmount), hpPercentage(hpPercentageAfter) {}

  /// The object whose health changed.
  engine::Ref<::Damageable> Damageable;
  /// The damage asked for, not clamped to what was left; 0 for a revive.
  float DamageAmount = 0;
  /// Health after the change divided by full health, 0 to 1.
  float hpPercentage = 1;
};
