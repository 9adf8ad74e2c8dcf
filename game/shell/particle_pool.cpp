/*
 * Plays pooled effects: Play, called on a template, takes a copy from the template's pool, places
 * it and starts it, and Finish stops the effect and queues the copy again through OnDestroyEvent.
 * Because OnDisable is empty here, switching a copy off returns nothing.
 */
#include "game/shell/particle_pool.h"

#include "engine/render/particle_system.h"

// The pool sets OnDestroyEvent before calling this, so the new copy joins the ready list here;
// otherwise a fresh pool would have nothing to hand out.
void ParticlePool::ObjectInitiated() {
  OnDestroyEvent.Invoke();
}

ParticlePool* ParticlePool::Play(const engine::Vector3& pos, float size, bool Auto) {
  if (!pool) pool = Pool::GetPool(this);
  ParticlePool* instance = Get<ParticlePool>(true);
  if (!instance) return nullptr;
  instance->transform().SetLocalScale({size, size, size});
  instance->transform().SetLocalPosition(pos);
  if (instance->Particle) instance->Particle->Play();
  // Without Auto no return is scheduled, and the caller has to call Finish.
  if (Auto) instance->Invoke("Finish", instance->ParticleDuration);
  return instance;
}

void ParticlePool::PlayOneTimeUse() {
  Invoke("Finish", ParticleDuration);
  if (Particle) Particle->Play();
}

void ParticlePool::Finish() {
  if (Particle) Particle->Stop();
  OnDestroyEvent.Invoke();
}

void ParticlePool::Attach(engine::Transform* target) {
  transform().SetParent(target, false);
  transform().SetLocalPosition(engine::math::kZero);
  transform().SetLocalRotation(engine::math::kIdentity);
  transform().SetLocalScale(engine::math::kOne);
}

void ParticlePool::SetForward(const engine::Vector3& Direction) {
  transform().SetRotation(engine::math::LookRotation(Direction));
}

BH_REFLECT(ParticlePool) {
  return engine::TypeBuilder<ParticlePool>("ParticlePool")
      .Field<&ParticlePool::Particle>("Particle")
      .Field<&ParticlePool::ParticleDuration>("ParticleDuration")
      .Operation("Finish", &ParticlePool::Finish)
      .Operation("PlayOneTimeUse", &ParticlePool::PlayOneTimeUse)
      .Build();
}
