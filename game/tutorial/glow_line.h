#pragma once
// GlowLine: draws attention to an object with one sweep of a light band across it. At
// creation it copies the "GlowLine" material and, while shown, draws that copy as an overlay
// of every collected renderer (its own, or with IncludeChildren every mesh renderer below it
// too). A sweep moves the glow texture's offset ("_GlowTex") from (1, −1) to (−1, 1) over
// `Duration` seconds and keeps "_ScreenBound" on the object's rectangle on screen (viewport
// min x, max x, min y, max y), zero when no sweep runs. Glow() starts one; so does the space
// key. An object with no mesh renderer has nothing to glow: Glow() logs once and does nothing.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/bounds.h"
#include "engine/math/math.h"
#include "engine/tasks/task.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class GlowLine : public engine::Component {
  BH_OBJECT(GlowLine, engine::Component)

  bool IncludeChildren = false;
  float Duration = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Glow();
  /// Collects the renderers again with or without the children (for a glow added at run time).
  void SetIncludeChildren(bool include);

  engine::Material* GlowMaterial() const { return Glowmat.Get(); }
  /// The viewport rectangle of `bounds` through the main camera: (min x, max x, min y, max y);
  /// zero without a main camera.
  static engine::Vector4 ScreenRect(const engine::Bounds& bounds);

 private:
  void CollectRenderers();
  engine::Task Sweep();

  std::vector<engine::Ref<engine::MeshRenderer>> renderers;
  engine::Ref<engine::Material> Glowmat;
  bool reported_ = false;
};
