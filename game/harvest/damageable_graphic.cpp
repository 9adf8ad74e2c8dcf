/*
 * Shows one model of a staged list according to remaining health, and adds a shake and particles
 * on each health event. Awake subscribes to the damageable and shows the last, intact model; from
 * then on OnHPChanged picks the model from the fraction in the pack.
 */
#include "game/harvest/damageable_graphic.h"

#include "engine/log/log.h"
#include "engine/math/math.h"

BH_REFLECT(DamageableGraphic) {
  return engine::TypeBuilder<DamageableGraphic>("DamageableGraphic")
      .Required<&DamageableGraphic::damageable>("damageable")
      .Field<&DamageableGraphic::fbxList>("fbxList")
      .Field<&DamageableGraphic::currentFbx>("currentFbx")
      .Field<&DamageableGraphic::damageablePartShaker>("damageablePartShaker")
      .Field<&DamageableGraphic::damageParticle>("damageParticle")
      .Build();
}

void DamageableGraphic::Awake() {
  Damageable* target = damageable.Get();
  if (!target) return;
  if (!damageablePartShaker)
    engine::log::Error(
        "harvest: DamageableGraphic '{0}': field 'damageablePartShaker' is not set; hits will not "
        "shake it",
        gameObject().Name());
  if (fbxList.empty())
    engine::log::Error("harvest: DamageableGraphic '{0}': 'fbxList' is empty", gameObject().Name());
  target->HPChangedEvent.Add(this, &DamageableGraphic::OnHPChanged);
  // All stages are hidden first, so exactly one is left showing whatever the scene had switched
  // on.
  for (const auto& model : fbxList)
    if (engine::GameObject* go = model.Get()) go->SetActive(false);
  if (fbxList.empty()) return;
  currentFbx = fbxList.back();
  if (engine::GameObject* go = currentFbx.Get()) go->SetActive(true);
}

void DamageableGraphic::OnHPChanged(DamagePack pack) {
  if (fbxList.empty()) return;
  const int32_t last = static_cast<int32_t>(fbxList.size()) - 1;
  // Rounding up keeps the first model for zero health. With three models, 0.5 gives 1 and picks
  // the second, 0.51 gives 1.02 and picks the third. The clamp keeps the index inside the list for
  // fractions outside 0 to 1.
  const int32_t index =
      std::clamp(engine::math::CeilToInt(pack.hpPercentage * static_cast<float>(last)), 0, last);
  const engine::Ref<engine::GameObject>& next = fbxList[static_cast<size_t>(index)];
  // Hiding and showing the same model every hit would only cost activation work.
  if (!(next == currentFbx) || (currentFbx && !currentFbx->activeSelf())) {
    if (engine::GameObject* go = currentFbx.Get()) go->SetActive(false);
    currentFbx = next;
    if (engine::GameObject* go = currentFbx.Get()) go->SetActive(true);
  }
  if (DamageablePartShaker* shaker = damageablePartShaker.Get()) shaker->Shake();
  if (engine::ParticleSystem* particle = damageParticle.Get()) particle->Play();
}
