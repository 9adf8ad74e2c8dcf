/*
 * Answers two events, a stage model being shown and cash being made, with an animation clip, and
 * with a sound for newly built stages. Both handlers play through PlayClip, and lastFbx carries
 * the previous model from one stage event to the next.
 */
#include "game/orders/building_create_effect.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/shell/game_sounds.h"

BH_REFLECT(BuildingCreateEffect) {
  return engine::TypeBuilder<BuildingCreateEffect>("BuildingCreateEffect")
      .Required<&BuildingCreateEffect::buildingCreate>("buildingCreate")
      .Field<&BuildingCreateEffect::anim>("anim")
      .Field<&BuildingCreateEffect::cashProducerManager>("cashProducerManager")
      .Build();
}

// Subscribes this early because BuildingCreate raises its first event from its own Start.
void BuildingCreateEffect::Awake() {
  if (BuildingCreate* building = buildingCreate.Get())
    building->OnChangeFbx.Add(this, &BuildingCreateEffect::OnChangeFbx);
  if (CashProduceSource* producer = cashProducerManager.Get())
    producer->OnCashProduceEvent.Add(this, &BuildingCreateEffect::OnCashProduce);
}

void BuildingCreateEffect::OnChangeFbx(engine::GameObject* model) {
  // A delivery that stays within one stage arrives here with the same model and plays nothing.
  if (!lastFbx || lastFbx.Get() != model) {
    PlayClip("BuildingCreate_bounce");
    // A new stage built by a delivery sounds; the stage shown when the scene starts does not.
    const BuildingCreate* building = buildingCreate.Get();
    if (building && !building->IsRestoring()) GameSoundPlayer::Play(SoundType::build);
  }
  lastFbx = model;
}

void BuildingCreateEffect::OnCashProduce() {
  PlayClip("BuildingCreate_cashBounce");
}

void BuildingCreateEffect::PlayClip(const char* clip) {
  engine::Animation* player = anim.Get();
  // The animation is optional; without it the clips are skipped without a log entry.
  if (player == nullptr) return;
  if (!player->Play(clip))
    engine::log::Error("orders: {0}: no clip \"{1}\" on the building's animation",
                       gameObject().Name(), clip);
}
