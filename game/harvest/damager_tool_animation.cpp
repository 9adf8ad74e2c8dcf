/*
 * Each tool animation hangs on the agent's count event: the base Start subscribes, each count
 * picks FastTool or SlowTool, and the subclass overrides turn that choice into spin, particle and
 * sweep speed. An override of Start must call the base Start, or its tool never reacts. The cutter
 * also moves its blade every frame in RailMovement, at the speed that the last FastTool or
 * SlowTool call left in onRailSpeed.
 */
#include "game/harvest/damager_tool_animation.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/harvest/damager_agent.h"

BH_REFLECT(DamagerToolAnimation) {
  return engine::TypeBuilder<DamagerToolAnimation>("DamagerToolAnimation")
      .Field<&DamagerToolAnimation::damagerAgent>("damagerAgent")
      .Operation("FastTool", &DamagerToolAnimation::FastTool)
      .Operation("SlowTool", &DamagerToolAnimation::SlowTool)
      .Build();
}

BH_REFLECT(DamagerToolAnimation_Cutter) {
  return engine::TypeBuilder<DamagerToolAnimation_Cutter>("DamagerToolAnimation_Cutter")
      .Field<&DamagerToolAnimation_Cutter::bladeParticle>("bladeParticle")
      .Field<&DamagerToolAnimation_Cutter::rotationHelper>("rotationHelper")
      .Field<&DamagerToolAnimation_Cutter::onRailSpeed_boundry>("onRailSpeed_boundry")
      .Field<&DamagerToolAnimation_Cutter::bladeTransform>("bladeTransform")
      .Field<&DamagerToolAnimation_Cutter::railPoint_right>("railPoint_right")
      .Field<&DamagerToolAnimation_Cutter::railPoint_left>("railPoint_left")
      .Build();
}

BH_REFLECT(DamagerToolAnimation_Hand) {
  return engine::TypeBuilder<DamagerToolAnimation_Hand>("DamagerToolAnimation_Hand")
      .Field<&DamagerToolAnimation_Hand::bladeParticle>("bladeParticle")
      .Field<&DamagerToolAnimation_Hand::rotationHelper>("rotationHelper")
      .Build();
}

BH_REFLECT(DamagerToolAnimation_Miner) {
  return engine::TypeBuilder<DamagerToolAnimation_Miner>("DamagerToolAnimation_Miner").Build();
}

void DamagerToolAnimation::Start() {
  DamagerAgent* agent = damagerAgent.Get();
  if (!agent) {
    engine::log::Error("harvest: {0} '{1}': field 'damagerAgent' is not set", Type().name,
                       gameObject().Name());
    // This leaves only the base Start; a cutter or hand still goes on to stop its particle.
    return;
  }
  agent->OnInRangeDamageableChangeEvent.Add(
      engine::Delegate<int32_t>::Owned(this, [this](int32_t n) { OnInRangeDamageableChange(n); }));
}

void DamagerToolAnimation::OnInRangeDamageableChange(int32_t count) {
  engine::log::Info(fmt::format("OnChangeParts  count: {0} ", count));
  // Runs on every count event, so a change from 1 to 2 calls FastTool again; overrides must stand
  // repeated calls.
  if (count > 0)
    FastTool();
  else
    SlowTool();
}

namespace {
void SetParticle(const engine::Ref<engine::ParticleSystem>& particle, bool play) {
  engine::ParticleSystem* p = particle.Get();
  if (!p) return;
  if (play)
    p->Play();
  else
    p->Stop();
}
}  // namespace

void DamagerToolAnimation_Cutter::Start() {
  DamagerToolAnimation::Start();
  SetParticle(bladeParticle, false);
  if (!bladeTransform || !railPoint_right || !railPoint_left)
    engine::log::Error(
        "harvest: DamagerToolAnimation_Cutter '{0}': bladeTransform, railPoint_right and "
        "railPoint_left must be set",
        gameObject().Name());
  // Sets up the first leg. onRailSpeed is still 0 unless a count has arrived, so the blade rests
  // until FastTool or SlowTool sets a speed.
  RailMovement(true);
}

void DamagerToolAnimation_Cutter::Update() {
  RailMovement(false);
}

void DamagerToolAnimation_Cutter::FastTool() {
  if (RotationHelper* r = rotationHelper.Get()) r->ChangeSpeed(true);
  SetParticle(bladeParticle, true);
  onRailSpeed = onRailSpeed_boundry.y;
}

void DamagerToolAnimation_Cutter::SlowTool() {
  if (RotationHelper* r = rotationHelper.Get()) r->ChangeSpeed(false);
  SetParticle(bladeParticle, false);
  onRailSpeed = onRailSpeed_boundry.x;
}

void DamagerToolAnimation_Cutter::RailMovement(bool needRefresh) {
  engine::GameObject* blade = bladeTransform.Get();
  const engine::GameObject* right = railPoint_right.Get();
  const engine::GameObject* left = railPoint_left.Get();
  if (!blade || !right || !left) return;
  // Progress of 1 or more means the previous frame put the blade on its end point, so this frame
  // begins the next leg.
  if (railLerp >= 1 || needRefresh) {
    railVector_start = blade->transform().localPosition();
    const engine::Vector3 rightPos = right->transform().localPosition();
    // The last destination serves as the direction flag. With right at (1,0,0) and left at
    // (-1,0,0), the initial zero destination differs from right, so the first leg goes right; the
    // next finds right and picks left, the one after picks right again.
    railVector_destination = engine::math::Equal(railVector_destination, rightPos)
                                 ? left->transform().localPosition()
                                 : rightPos;
    railLerp = 0;
  }
  // At a speed of 2 and a 0.02 s frame this adds 0.04, so a leg takes about 25 frames or half a
  // second, whatever its length.
  railLerp += onRailSpeed * engine::Time::deltaTime();
  // The clamp stops an overshoot such as 1.03 from carrying the blade past the rail point, which
  // would also give the next leg a wrong start.
  blade->transform().SetLocalPosition(railVector_start +
                                      (railVector_destination - railVector_start) *
                                          std::clamp(railLerp, 0.0f, 1.0f));
}

void DamagerToolAnimation_Hand::Start() {
  DamagerToolAnimation::Start();
  SetParticle(bladeParticle, false);
}

void DamagerToolAnimation_Hand::FastTool() {
  if (RotationHelper* r = rotationHelper.Get()) r->ChangeSpeed(true);
  SetParticle(bladeParticle, true);
}

void DamagerToolAnimation_Hand::SlowTool() {
  if (RotationHelper* r = rotationHelper.Get()) r->ChangeSpeed(false);
  SetParticle(bladeParticle, false);
}
