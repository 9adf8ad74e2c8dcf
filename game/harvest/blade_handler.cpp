/*
 * Tracks the colliders in touch with the blade and mirrors whether there are any into a flag and
 * an animator bool. The trigger helper's enter and exit events edit the list, and an enter on an
 * active object also starts a watcher task. The watcher raises the flag, prunes the list once per
 * frame and lowers the flag when the list is empty.
 */
#include "game/harvest/blade_handler.h"

#include <algorithm>

#include "engine/core/game_object.h"

BH_REFLECT(BladeHandler) {
  return engine::TypeBuilder<BladeHandler>("BladeHandler")
      .Required<&BladeHandler::damageableTriggerHelper>("damageableTriggerHelper")
      .Field<&BladeHandler::anim>("anim")
      .Field<&BladeHandler::bladeParticle>("bladeParticle")
      .Field<&BladeHandler::bladeParticleEmission>("bladeParticleEmission")
      .Operation("BladeParticle_Active", &BladeHandler::BladeParticle_Active)
      .Operation("BladeParticle_Deactive", &BladeHandler::BladeParticle_Deactive)
      .Build();
}

void BladeHandler::Awake() {
  damageablesInTouch.reserve(8);
  TriggerHelper* helper = damageableTriggerHelper.Get();
  if (!helper) return;
  helper->EnterTriggerEvent.Add(this, &BladeHandler::OnEnter);
  helper->ExitTriggerEvent.Add(this, &BladeHandler::OnExit);
}

void BladeHandler::OnEnable() {
  damageablesInTouch.clear();
  if (damagingTask_) StopTask(damagingTask_);
  damagingTask_ = {};
}

void BladeHandler::OnEnter(engine::Collider* other) {
  // Duplicates are not filtered: a collider that enters twice has two entries, and each exit
  // removes one.
  damageablesInTouch.push_back(other);
  if (gameObject().activeInHierarchy()) damagingTask_ = StartTask(DamagingRoutine(), "damaging");
}

void BladeHandler::OnExit(engine::Collider* other) {
  auto it = std::find(damageablesInTouch.begin(), damageablesInTouch.end(),
                      engine::Ref<engine::Collider>(other));
  // The collider may already be gone from the list, because the watcher's sweep can remove it
  // before its exit event arrives.
  if (it != damageablesInTouch.end()) damageablesInTouch.erase(it);
}

void BladeHandler::SetDamaging(bool value) {
  isDamaging = value;
  if (engine::Animator* animator = anim.Get()) animator->SetBool("isDamaging", value);
}

// Several watchers may run; they share the list, and each ends on the first frame it finds
// the list empty, so all end together.
engine::Task BladeHandler::DamagingRoutine() {
  SetDamaging(true);
  for (;;) {
    // This test comes before the sweep, so when the sweep removes the last entry in one frame, the
    // flag drops in the next.
    if (damageablesInTouch.empty()) {
      damagingTask_ = {};
      SetDamaging(false);
      co_return;
    }
    // A collider that was destroyed or switched off may never send an exit, and its entry would
    // otherwise keep the flag true.
    std::erase_if(damageablesInTouch, [](const engine::Ref<engine::Collider>& ref) {
      const engine::Collider* c = ref.Get();
      return !c || !c->enabled() || !c->gameObject().activeInHierarchy();
    });
    co_await engine::NextFrame();
  }
}

void BladeHandler::BladeParticle_Active() {
  if (engine::ParticleSystem* p = bladeParticle.Get())
    p->emissionRate = static_cast<float>(bladeParticleEmission);
}

void BladeHandler::BladeParticle_Deactive() {
  if (engine::ParticleSystem* p = bladeParticle.Get()) p->emissionRate = 0;
}
