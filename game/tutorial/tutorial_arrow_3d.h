#pragma once
// Guidance pointers.
//
// TutorialArrow3D sits on the vehicle, turns toward its target after every frame's updates and
// scales its `arrowFixPoint` child by `distanceScaleCurve` of the distance to the target. The
// tutorial steps point it (SetTarget) and show or hide it (Activation). While it is shown the
// target glows on its own: the arrow gives the target's object a GlowLine (its whole tree) and
// sweeps it at once and every `glowEvery` seconds; the glow goes with the next target or when
// the arrow is hidden. `glowEvery` 0 leaves targets unlit.
//
// ArrowRenderer draws a two-point line on the ground from the target to a point a smoothed free
// length from the vehicle (shorter when the target lies more than 50° off the world's forward
// axis); with no target it hides the line. MaterialTiling scrolls the line's texture.
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class GlowLine;

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

class TutorialArrow3D : public engine::Component {
  BH_OBJECT(TutorialArrow3D, engine::Component)

  engine::AnimationCurve distanceScaleCurve;
  engine::Ref<engine::Transform> arrowFixPoint;
  engine::Ref<engine::Transform> targetTransform;
  engine::Ref<engine::Transform> playerTransform;
  /// Seconds between two glow sweeps over the target; 0: no glow.
  float glowEvery = 3.0f;

  void SetTarget(engine::Transform* target, engine::Transform* player);
  /// Shows or hides the arrow object.
  void Activation(bool active);
  void LateUpdate() override;
  void OnDisable() override { DropGlow(); }

  /// The glow on the current target (none while no target is lit).
  GlowLine* TargetGlow() const;

 private:
  void GlowTarget();
  void DropGlow();

  engine::Ref<GlowLine> glow_;
  engine::Ref<engine::Transform> glowTarget_;
  float sinceGlow_ = 0;
  bool owned_ = false;  // the arrow added the glow and takes it away
};

class ArrowRenderer : public engine::Component {
  BH_OBJECT(ArrowRenderer, engine::Component)

  engine::Ref<engine::LineRenderer> arrowRenderer;
  float playerEmptyDistance = 3.0f;
  engine::Ref<engine::Transform> arrowTarget;
  engine::Ref<engine::Transform> arrowStart;
  engine::Vector3 offectStarPos{0, 0.1f, 0};
  float newDistance = 1.0f;

  void ChangeArrowTarget(engine::Transform* targetPoint);
  void ChangeArrowTarget(engine::Transform* targetPoint, engine::Transform* startPoint);
  void ShowArrow();
  void HideArrow();

  void Start() override;
  void Update() override;
};

class MaterialTiling : public engine::Component {
  BH_OBJECT(MaterialTiling, engine::Component)

  /// Texture units per second.
  engine::Vector2 Speed{0, -1};
  engine::Vector2 Current{0, 0};

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::LineRenderer> Line;
  engine::Ref<engine::Material> TargetMat;
};
