#pragma once
// MeshRenderer: draws a mesh (a built-in primitive or a model asset) with a material on its
// object. Everything here is plain state; the renderer only reads it.
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/bounds.h"
#include "engine/render/material_asset.h"

namespace engine {

class MeshRenderer : public Component, public ColorTarget {
  BH_OBJECT(MeshRenderer, Component)

  /// "box", "cylinder", "cone", "sphere", "plane", "roundedBox", or a model asset path.
  std::string mesh = "box";
  /// Tint multiplied with the material's colour.
  Color color{1, 1, 1, 1};
  Ref<Material> sharedMaterial;
  bool castShadows = true;

  /// This renderer's own copy of the shared material, made on the first call.
  Material* material();
  /// The material drawn: the own copy when made, else the shared one (may be null).
  const Material* drawnMaterial() const;

  /// Mesh bounds in the object's local space (unit primitives span −0.5..0.5).
  Bounds localBounds() const;
  /// World-space box around the mesh.
  Bounds bounds() const;

  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }

 private:
  std::unique_ptr<Material> instance_;
};

}  // namespace engine
