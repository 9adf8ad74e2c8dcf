#pragma once
// DamageableGraphic: shows a damageable's damage by staged models. `fbxList` runs from most
// damaged to intact; for a health fraction p the model at ceil(p × (count − 1)) is shown
// (three models: 0 % the first, up to 50 % the second, above the third). Every change of
// health, revives and zero hits included, re-shows the model, shakes `damageablePartShaker`
// and plays `damageParticle` when set. The shaker is required.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"
#include "engine/render/particle_system.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part_shaker.h"

class DamageableGraphic : public engine::Component {
  BH_OBJECT(DamageableGraphic, engine::Component)

  // Designer inputs, in declaration order.
  engine::Ref<Damageable> damageable;
  /// Stage models, most damaged first, intact last.
  std::vector<engine::Ref<engine::GameObject>> fbxList;
  /// The model shown.
  engine::Ref<engine::GameObject> currentFbx;
  engine::Ref<DamageablePartShaker> damageablePartShaker;
  /// Optional.
  engine::Ref<engine::ParticleSystem> damageParticle;

  void Awake() override;

 private:
  void OnHPChanged(DamagePack pack);
};
