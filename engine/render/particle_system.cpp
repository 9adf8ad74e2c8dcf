/*
 * Simulates particles on the CPU in a pool that the render system reads when it draws. Each
 * Simulate call first ages and moves the live particles, then emits new ones, so a newborn is
 * first moved on the next call. Play seeds the generator and opens a cycle, and Simulate carries
 * the cycle on until Stop or the end of a non-looping cycle. Enabling registers the component with
 * the render system, and disabling takes it out and empties the pool.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}  // namespace

BH_REFLECT(ParticleSystem) {
  return TypeBuilder<ParticleSystem>("ParticleSystem")
      .Field<&ParticleSystem::duration>("duration")
      .Field<&ParticleSystem::looping>("looping")
      .Field<&ParticleSystem::playOnAwake>("playOnAwake")
      .Field<&ParticleSystem::startLifetime>("startLifetime")
      .Field<&ParticleSystem::startSpeed>("startSpeed")
      .Field<&ParticleSystem::startSize>("startSize")
      .Field<&ParticleSystem::endSize>("endSize")
      .Field<&ParticleSystem::startColor>("startColor")
      .Field<&ParticleSystem::endColor>("endColor")
      .Field<&ParticleSystem::gravityModifier>("gravityModifier")
      .Field<&ParticleSystem::emissionRate>("emissionRate")
      .Field<&ParticleSystem::burstCount>("burstCount")
      .Field<&ParticleSystem::spreadAngle>("spreadAngle")
      .Field<&ParticleSystem::shapeRadius>("shapeRadius")
      .Field<&ParticleSystem::simulationSpace>("simulationSpace")
      .Field<&ParticleSystem::maxParticles>("maxParticles")
      .Field<&ParticleSystem::texture>("texture")
      .Field<&ParticleSystem::seed>("seed")
      .Operation("Play", &ParticleSystem::Play)
      .Operation("Stop", &ParticleSystem::Stop)
      .Operation("Clear", &ParticleSystem::Clear)
      .Operation("Emit", &ParticleSystem::Emit)
      .Build();
}

// Seeds before the burst, so the burst draws from the start of the sequence. Particles still alive
// from an earlier run are kept and take up room in the pool.
void ParticleSystem::Play() {
  random_.Seed(seed);
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emissionDebt_ = 0;
  Emit(burstCount);
}

// Live particles keep moving, because Simulate goes idle only when the pool is empty as well.
void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
  emissionDebt_ = 0;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

// Reserves the whole pool up front so that push_back does not reallocate during emission. It never
// shrinks: lowering maxParticles blocks new particles but removes none.
void ParticleSystem::EnsureCapacity() {
  const auto wanted = static_cast<size_t>(std::max(maxParticles, 0));
  if (particles_.capacity() < wanted) particles_.reserve(wanted);
}

void ParticleSystem::Emit(int count) {
  EnsureCapacity();
  for (int i = 0; i < count; ++i)
    EmitOne();
}

void ParticleSystem::EmitOne() {
  // A full pool returns before any random draw, so dropped particles do not advance the sequence.
  if (particles_.size() >= static_cast<size_t>(std::max(maxParticles, 0))) return;
  // Uniform over the spherical cap of the cone around +y.
  const float cosSpread = std::cos(math::Clamp(spreadAngle, 0.0f, 180.0f) * math::kDeg2Rad);
  // Drawing the cosine evenly, not the angle, keeps directions from crowding around the axis. With
  // a spread of 90 degrees cosSpread is 0, and a draw of 0.5 gives cosTheta 0.5, which is 60
  // degrees off the axis.
  const float cosTheta = 1.0f + (cosSpread - 1.0f) * random_.Value();
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = random_.Range(0.0f, 2.0f * math::kPi);
  const Vector3 direction{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
  const Vector3 offset = random_.InsideUnitSphere() * shapeRadius;

  Particle p;
  // Keeps the lifetime above zero, since drawing divides the age by it.
  p.lifetime = std::max(startLifetime, 1e-4f);
  if (simulationSpace == SimulationSpace::Local) {
    p.position = offset;
    p.velocity = direction * startSpeed;
  } else {
    const Transform& t = transform();
    p.position = t.position() + t.rotation() * offset;
    p.velocity = t.rotation() * direction * startSpeed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (particles_.empty() && !emitting_) {  // idle: one test a frame
    playing_ = false;
    return;
  }
  dt = std::max(dt, 0.0f);
  Vector3 gravity{0, -kGravity * gravityModifier, 0};
  // Local velocities are in the object's space, so the world-down pull is turned into that space.
  if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f)
    gravity = transform().InverseTransformDirection(gravity);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one is still updated this
      // frame.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }

  if (emitting_) {
    EnsureCapacity();
    // A cycle of at least 10 ms bounds the work of one long frame.
    const float cycle =
        duration > 0.0f ? std::max(duration, 0.01f) : std::numeric_limits<float>::infinity();
    float remaining = dt;
    // Splits the frame at cycle ends, so a rate and a burst land in the cycle they belong to.
    while (remaining > 0.0f && emitting_) {
      // Example: duration 1, rate 10, cycleTime_ 0.95, no debt and dt 0.1. The first pass takes
      // 0.05 s and owes 0.5 particles; the second starts a new cycle with its burst, takes the
      // other 0.05 s and emits the one whole particle.
      const float toCycleEnd = cycle - cycleTime_;
      // Within 10 µs counts as the end, so summed frame times reach it despite rounding.
      const bool endsCycle = remaining >= toCycleEnd - 1e-5f;
      const float step = std::min(remaining, toCycleEnd);
      emissionDebt_ += static_cast<double>(std::max(emissionRate, 0.0f)) * step;
      // The small bias lets a sum such as 0.9999999 count as one; the max below then stops the
      // debt going negative.
      const double whole = std::floor(emissionDebt_ + 1e-6);
      emissionDebt_ = std::max(emissionDebt_ - whole, 0.0);
      for (int n = static_cast<int>(whole); n > 0; --n)
        EmitOne();
      remaining -= step;
      if (!endsCycle) {
        cycleTime_ += step;
        break;
      }
      if (looping) {
        cycleTime_ = 0;
        Emit(burstCount);
      } else {
        cycleTime_ = cycle;
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (simulationSpace == SimulationSpace::Local) return transform().TransformPoint(p.position);
  return p.position;
}

void ParticleSystem::Update() {
  Simulate(world().time().deltaTime);
}

// Without a render system the effect still simulates; RegisterEnabled picks it up if one is
// installed later.
void ParticleSystem::OnEnable() {
  if (RenderSystem* system = RenderSystem::Find(world())) system->Register(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (RenderSystem* system = RenderSystem::Find(world())) system->Unregister(*this);
  Stop();
  Clear();
}

}  // namespace engine
