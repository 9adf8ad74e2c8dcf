#pragma once
// ParticleSystem: a plain-state particle effect simulated in Update (so headless runs match
// what the window shows) and drawn by the render system as camera-facing squares.
//
// Playing: emits `emissionRate` particles per second and `burstCount` at the start of every
// cycle of `duration` seconds; a looping system starts a new cycle at the end of each, a
// non-looping one stops emitting after one and stops playing once its last particle died.
// Stop() ends emission at once (live particles finish their lives); Clear() removes them.
// Particles start at the object (within `shapeRadius`), fly along its up axis within
// `spreadAngle` at `startSpeed`, fall with `gravityModifier` × 9.81 m/s², and fade from the
// start to the end colour and size over their lifetime. The pool holds `maxParticles`;
// emission beyond it is dropped. Randomness comes from the system's own generator seeded
// with `seed` at every Play, so effects never disturb the game's shared random sequence.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/math/random.h"

namespace engine {

class ParticleSystem : public Component {
  BH_OBJECT(ParticleSystem, Component)

  enum class SimulationSpace { Local, World };

  /// Seconds per cycle (at least 0.01); 0 or less: one endless cycle.
  float duration = 1.0f;
  bool looping = true;
  /// Plays when the component becomes enabled (also on activation).
  bool playOnAwake = true;
  /// Seconds a particle lives.
  float startLifetime = 1.0f;
  /// Metres per second.
  float startSpeed = 2.0f;
  /// Edge length in metres at birth and at death (linear between).
  float startSize = 0.25f;
  float endSize = 0.25f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  /// Multiplies 9.81 m/s² of downward pull (world down).
  float gravityModifier = 0.0f;
  /// Particles per second while playing.
  float emissionRate = 10.0f;
  /// Particles emitted at the start of every cycle.
  int burstCount = 0;
  /// Cone half-angle around the object's up axis, degrees (0: straight up, 180: all round).
  float spreadAngle = 25.0f;
  /// Particles start within this distance of the object, metres.
  float shapeRadius = 0.0f;
  /// Local: particles move with the object. World: they stay where they were emitted.
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 100;
  /// A built-in texture name (builtin_textures.h) or PNG path; empty for a soft dot.
  std::string texture;
  uint32_t seed = 1;

  struct Particle {
    /// Local or world position by simulationSpace, metres.
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
  };

  /// Starts (or restarts) a cycle: emission on, burst emitted, generator reseeded.
  void Play();
  /// Ends emission; live particles play out.
  void Stop();
  /// Removes every live particle.
  void Clear();
  /// Emits `count` particles now, playing or not.
  void Emit(int count);

  /// From Play until Stop; a non-looping system also stops playing once its cycle ended and
  /// its last particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  /// Seconds into the current cycle.
  float time() const { return cycleTime_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// World position of a live particle.
  Vector3 WorldPosition(const Particle& p) const;

  /// Advances the simulation by `dt` seconds (Update does this with the frame time).
  void Simulate(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class RenderSystem;
  void EmitOne();
  void EnsureCapacity();

  std::vector<Particle> particles_;
  Rng random_;
  double emissionDebt_ = 0;  // particles owed by the rate, fractional
  float cycleTime_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  int renderSlot_ = -1;
};
BH_ENUM_SIZE(ParticleSystem::SimulationSpace, 2)

}  // namespace engine
