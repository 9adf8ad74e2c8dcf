#pragma once
// MeshRenderer: draws a mesh (a built-in primitive or a model asset) with a material on its
// object. Everything here is plain state; the render system only reads it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/bounds.h"
#include "engine/render/material_asset.h"
#include "engine/render/model.h"

namespace engine {

class MeshRenderer : public Component, public ColorTarget {
  BH_OBJECT(MeshRenderer, Component)

  /// "box", "cylinder", "cone", "sphere", "plane", "roundedBox", or a model asset path
  /// ("models/cart"). Anything else is logged once and drawn as a magenta box.
  std::string mesh = "box";
  /// Tint multiplied with the material's colour.
  Color color{1, 1, 1, 1};
  /// Null draws plain white (times `color`).
  Ref<Material> sharedMaterial;
  bool castShadows = true;
  bool receiveShadows = true;
  /// Extra passes drawn over the mesh, on a shell 2 % larger than it (a glow, a highlight);
  /// not tinted by `color`, they cast no shadows and blend when their colour's alpha is
  /// below 1.
  std::vector<Ref<Material>> overlayMaterials;

  /// This renderer's own copy of the shared material, made on the first call.
  Material* material();
  /// The material drawn: the own copy when made, else the shared one (may be null).
  const Material* drawnMaterial() const;
  /// Appends `m` to overlayMaterials; RemoveOverlayMaterial takes one entry of it away.
  void AddOverlayMaterial(Material& m);
  void RemoveOverlayMaterial(const Material& m);

  /// What `mesh` names, resolved on first use and again whenever `mesh` changes. Neither a
  /// primitive nor a model: the name is unknown (logged once per value).
  struct MeshSource {
    std::optional<PrimitiveShape> primitive;
    const Model* model = nullptr;
  };
  MeshSource meshSource() const;

  /// Mesh bounds in the object's local space: the primitive's or the model's box (a unit box
  /// for an unknown mesh).
  Bounds localBounds() const;
  /// World-space box around the mesh.
  Bounds bounds() const;

  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  enum class SourceKind { Unresolved, Primitive, Model, Missing };
  void Resolve() const;

  std::unique_ptr<Material> instance_;
  // `mesh` as last resolved.
  mutable std::string resolvedMesh_;
  mutable SourceKind kind_ = SourceKind::Unresolved;
  mutable PrimitiveShape primitive_ = PrimitiveShape::Box;
  mutable Ref<Model> model_;
  int renderSlot_ = -1;  // index in the render system's list while registered
};

}  // namespace engine
