#pragma once
// Tool animations: each tool looks busy while something is in the agent's reach and idle
// otherwise. The base listens (from before its first frame) to the agent's in-reach count,
// writes "OnChangeParts  count: {0} " and calls FastTool (count > 0) or SlowTool. The kinds:
//   DamagerToolAnimation_Cutter  fast/slow spin, blade particle, and a blade sweeping back and
//                                forth between two rail points (legs per second from
//                                `onRailSpeed_boundry`: x idle, y busy; first toward the right)
//   DamagerToolAnimation_Hand    fast/slow spin and the blade particle
//   DamagerToolAnimation_Miner   as the hand
// The animation sits on the tool's object, so it starts listening when the tool is first shown.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/render/particle_system.h"
#include "game/harvest/rotation_helper.h"

class DamagerAgent;

class DamagerToolAnimation : public engine::Component {
  BH_OBJECT(DamagerToolAnimation, engine::Component)

  // Designer input.
  engine::Ref<DamagerAgent> damagerAgent;

  void Start() override;
  virtual void OnInRangeDamageableChange(int32_t count);
  virtual void FastTool() {}
  virtual void SlowTool() {}
};

/// Spin, particle and a blade on a rail.
class DamagerToolAnimation_Cutter : public DamagerToolAnimation {
  BH_OBJECT(DamagerToolAnimation_Cutter, DamagerToolAnimation)

  // Designer inputs and state, in declaration order.
  engine::Ref<engine::ParticleSystem> bladeParticle;
  engine::Ref<RotationHelper> rotationHelper;
  /// Current sweep speed, legs per second.
  float onRailSpeed = 0;
  /// x: idle sweep speed, y: busy sweep speed (legs per second).
  engine::Vector2 onRailSpeed_boundry{0.5f, 2};
  /// The blade that sweeps (its local position moves).
  engine::Ref<engine::GameObject> bladeTransform;
  engine::Vector3 railVector_start{0, 0, 0};
  engine::Vector3 railVector_destination{0, 0, 0};
  /// Progress of the current leg, 0 to 1 and beyond.
  float railLerp = 0;
  /// The rail's ends, siblings of the blade (their local positions are compared with its own).
  engine::Ref<engine::GameObject> railPoint_right;
  engine::Ref<engine::GameObject> railPoint_left;

  void Start() override;
  void Update() override;
  void FastTool() override;
  void SlowTool() override;
  /// One rail step; a refresh (or a finished leg) starts a new leg from where the blade is.
  void RailMovement(bool needRefresh);
};

/// Spin and particle.
class DamagerToolAnimation_Hand : public DamagerToolAnimation {
  BH_OBJECT(DamagerToolAnimation_Hand, DamagerToolAnimation)

  engine::Ref<engine::ParticleSystem> bladeParticle;
  engine::Ref<RotationHelper> rotationHelper;

  void Start() override;
  void FastTool() override;
  void SlowTool() override;
};

/// As the hand.
class DamagerToolAnimation_Miner : public DamagerToolAnimation_Hand {
  BH_OBJECT(DamagerToolAnimation_Miner, DamagerToolAnimation_Hand)
};
