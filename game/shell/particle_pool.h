#pragma once
// ParticlePool: a pooled particle effect. Play takes an instance from the template's pool,
// places and starts it, and (with Auto) returns it after ParticleDuration seconds through
// Finish. A finished instance stays active where it was, its effect stopped, until it is handed
// out again; switching it off does not return it.
//
//   ParticlePool* puff = puffTemplate->Play(position, 1.0f, true);
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/shell/pool.h"

namespace engine {
class ParticleSystem;
}

class ParticlePool : public PooledComponent {
  BH_OBJECT(ParticlePool, PooledComponent)

  engine::Ref<engine::ParticleSystem> Particle;
  /// Seconds before a played effect returns itself.
  float ParticleDuration = 1.0f;

  /// Called on the template: plays an instance at local position `pos`, scaled by `size`.
  ParticlePool* Play(const engine::Vector3& pos, float size, bool Auto);
  /// Called on an instance: count-down, then start.
  void PlayOneTimeUse();
  /// Stops the effect and returns the instance to its pool.
  void Finish();
  void Attach(engine::Transform* target);
  void SetForward(const engine::Vector3& Direction);

  /// Queued the moment it is made.
  void ObjectInitiated() override;
  void OnDisable() override {}

 private:
  engine::Ref<Pool> pool;
};
