#pragma once
// BladeHandler: watches what a blade's contact volume actually touches and keeps the blade
// animator's bool "isDamaging" true exactly while something switched on and active is in
// touch (checked once per frame). Re-enabling starts from an empty touch list. The particle
// operations are meant to be called by name from the blade's clips.
#include <cstdint>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/tasks/task.h"
#include "game/shell/trigger_helper.h"

class BladeHandler : public engine::Component {
  BH_OBJECT(BladeHandler, engine::Component)

  // Designer inputs and state, in declaration order.
  /// The blade's contact volume.
  engine::Ref<TriggerHelper> damageableTriggerHelper;
  engine::Ref<engine::Animator> anim;
  bool isDamaging = false;
  std::vector<engine::Ref<engine::Collider>> damageablesInTouch;
  engine::Ref<engine::ParticleSystem> bladeParticle;
  /// Particles per second while working.
  int32_t bladeParticleEmission = 20;

  void BladeParticle_Active();
  void BladeParticle_Deactive();

  void Awake() override;
  void OnEnable() override;

 private:
  void OnEnter(engine::Collider* other);
  void OnExit(engine::Collider* other);
  engine::Task DamagingRoutine();
  void SetDamaging(bool value);

  engine::TaskHandle damagingTask_;
};
