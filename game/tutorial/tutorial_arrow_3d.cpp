/*
 * Points the player at a target in two ways: a turning arrow with a glow on the target, and a line
 * with a scrolling texture. The setters only store handles, which the per-frame methods read
 * afresh, so a new target takes effect at the next LateUpdate or Update. The arrow's LateUpdate
 * ends in GlowTarget, which swaps the glow through DropGlow. MaterialTiling reads the line's
 * enabled flag, so HideArrow also stops the scrolling.
 */
#include "game/tutorial/tutorial_arrow_3d.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "game/tutorial/glow_line.h"
#include "game/vehicle/player_manager.h"

namespace {
constexpr float kOffAxisDegrees = 50.0f;
constexpr float kOffAxisFactor = 0.4f;
constexpr float kEasePerFrame = 0.1f;

const char* Empty(bool empty) {
  return empty ? "True" : "False";
}

engine::Transform* PlayerVehicle() {
  PlayerManager* player = PlayerManager::instance.Get();
  return player ? &player->transform() : nullptr;
}
}  // namespace

void TutorialArrow3D::SetTarget(engine::Transform* target, engine::Transform* player) {
  targetTransform = target;
  playerTransform = player;
}

void TutorialArrow3D::Activation(bool active) {
  gameObject().SetActive(active);
}

void TutorialArrow3D::LateUpdate() {
  const engine::Transform* player = playerTransform.Get();
  const engine::Transform* target = targetTransform.Get();
  if (!player || !target) {
    engine::log::Warning(" Warning: transform is EMPTY   playerTransform {0}  targetTransform {1} ",
                         Empty(!player), Empty(!target));
    return;
  }
  // The arrow moves first, because the direction below is taken from its own position.
  transform().SetPosition(player->position());
  const float distance = engine::math::Distance(player->position(), target->position());
  if (arrowFixPoint) {
    const float s = distanceScaleCurve.Evaluate(distance);
    arrowFixPoint->SetLocalScale({s, s, s});
  }
  const engine::Vector3 toTarget = target->position() - transform().position();
  // On the very spot of the target there is no direction to look in, so the last rotation stays.
  if (engine::math::Normalize(toTarget) != engine::math::kZero)
    transform().SetRotation(engine::math::LookRotation(toTarget));
  GlowTarget();
}

GlowLine* TutorialArrow3D::TargetGlow() const {
  return glow_.Get();
}

void TutorialArrow3D::GlowTarget() {
  engine::Transform* target = targetTransform.Get();
  if (glowEvery <= 0 || !target) return;
  // A destroyed glow is set up again just like a new target. A target with no renderer leaves
  // glow_ empty, so this block repeats every frame and lights the target once a renderer appears
  // below it.
  if (glowTarget_ != target || !glow_) {
    DropGlow();
    glowTarget_ = target;
    GlowLine* glow = target->gameObject().GetComponent<GlowLine>();
    if (!glow && !target->gameObject().GetComponentInChildren<engine::MeshRenderer>())
      return;  // a spot on the map: nothing to light
    if (!glow) {
      glow = target->gameObject().AddComponent<GlowLine>();
      glow->SetIncludeChildren(true);
      owned_ = true;
    } else {
      owned_ = false;
    }
    glow_ = glow;
    // With glowEvery at 3 the timer starts full, triggers a sweep in this same call, falls to 0
    // and fills again over three seconds.
    sinceGlow_ = glowEvery;  // at once
  }
  sinceGlow_ += world().time().deltaTime;
  if (sinceGlow_ >= glowEvery) {
    sinceGlow_ = 0;
    glow_->Glow();
  }
}

void TutorialArrow3D::DropGlow() {
  // A GlowLine the target already had stays on it; just the one added by the arrow is destroyed.
  // The handles are cleared in both cases, so the next GlowTarget call starts over.
  if (GlowLine* glow = glow_.Get(); glow && owned_) world().DestroyImmediate(glow);
  glow_ = nullptr;
  glowTarget_ = nullptr;
}

void ArrowRenderer::ChangeArrowTarget(engine::Transform* targetPoint) {
  arrowTarget = targetPoint;
}

void ArrowRenderer::ChangeArrowTarget(engine::Transform* targetPoint,
                                      engine::Transform* startPoint) {
  arrowTarget = targetPoint;
  arrowStart = startPoint;
}

void ArrowRenderer::ShowArrow() {
  if (!arrowRenderer) return;
  arrowRenderer->SetEnabled(true);
  arrowRenderer->gameObject().SetActive(true);
}

void ArrowRenderer::HideArrow() {
  // Update switches the line's object on again but leaves this flag alone, so a hidden arrow stays
  // hidden until ShowArrow.
  if (arrowRenderer) arrowRenderer->SetEnabled(false);
}

void ArrowRenderer::Start() {
  if (!arrowStart) arrowStart = PlayerVehicle();
}

void ArrowRenderer::Update() {
  engine::LineRenderer* line = arrowRenderer.Get();
  if (!line) return;
  const engine::Transform* target = arrowTarget.Get();
  if (!target) {
    line->gameObject().SetActive(false);
    return;
  }
  line->gameObject().SetActive(true);
  if (line->positionCount() != 2) line->SetPositionCount(2);
  const engine::Transform* start = arrowStart.Get();
  const engine::Vector3 P = (start ? start->position() : target->position()) + offectStarPos;
  const engine::Vector3 T = target->position() + offectStarPos;
  const engine::Vector3 d = T - P;
  const float length = engine::math::Magnitude(d);
  float f = 1.0f;
  if (length >= 1e-15f && engine::math::Angle(d, engine::math::kForward) > kOffAxisDegrees)
    f = kOffAxisFactor;
  // Closes a tenth of the gap per frame: with playerEmptyDistance 3 and a target straight ahead, 1
  // becomes 1.2, then 1.38. Beyond 50 degrees the goal drops to 0.4 * 3 = 1.2.
  newDistance += (f * playerEmptyDistance - newDistance) * kEasePerFrame;
  // Without a start, P equals T and the line shrinks to the bare offset at the target, as it does
  // for a target nearer than playerEmptyDistance.
  const engine::Vector3 nearEnd =
      length < playerEmptyDistance ? T : P + engine::math::Normalize(d) * newDistance;
  line->SetPosition(0, target->position());
  line->SetPosition(1, nearEnd);
}

void MaterialTiling::Awake() {
  Line = GetComponent<engine::LineRenderer>();
  if (Line) TargetMat = Line->material();
}

void MaterialTiling::Update() {
  engine::LineRenderer* line = Line.Get();
  if (!line || !line->enabled() || !TargetMat) return;
  // Adds up over time, so the scroll resumes where it stopped when the line is shown again.
  Current += Speed * engine::Time::deltaTime();
  TargetMat->SetTextureOffset("_MainTex", Current);
}

BH_REFLECT(TutorialArrow3D) {
  return engine::TypeBuilder<TutorialArrow3D>("TutorialArrow3D")
      .Field<&TutorialArrow3D::distanceScaleCurve>("distanceScaleCurve")
      .Field<&TutorialArrow3D::arrowFixPoint>("arrowFixPoint")
      .Field<&TutorialArrow3D::targetTransform>("targetTransform")
      .Field<&TutorialArrow3D::playerTransform>("playerTransform")
      .Build();
}

BH_REFLECT(ArrowRenderer) {
  return engine::TypeBuilder<ArrowRenderer>("ArrowRenderer")
      .Field<&ArrowRenderer::arrowRenderer>("arrowRenderer")
      .Field<&ArrowRenderer::playerEmptyDistance>("playerEmptyDistance")
      .Field<&ArrowRenderer::arrowTarget>("arrowTarget")
      .Field<&ArrowRenderer::arrowStart>("arrowStart")
      .Field<&ArrowRenderer::offectStarPos>("offectStarPos")
      .Operation("ShowArrow", &ArrowRenderer::ShowArrow)
      .Operation("HideArrow", &ArrowRenderer::HideArrow)
      .Build();
}

BH_REFLECT(MaterialTiling) {
  return engine::TypeBuilder<MaterialTiling>("MaterialTiling")
      .Field<&MaterialTiling::Speed>("Speed")
      .Build();
}
