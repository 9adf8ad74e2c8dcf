#pragma once
// Built-in primitives by name, and Model: a low-poly model composed of primitives, kept as a
// data asset (assets/models/*.json). A model is built into one mesh per material on the CPU;
// the render system uploads and caches the GPU copies.
//
//   {"asset": "Model", "name": "rock", "fields": {"parts": [
//     {"primitive": "sphere", "position": [0, 0.4, 0], "scale": [1.2, 0.8, 1], "color": "#8d9196"},
//     {"primitive": "box", "rotation": [0, 30, 0], "material": {"asset": "materials/tracks"}}
//   ]}}
//
// Part keys: "primitive" (required), "position" (metres), "rotation" (Euler degrees),
// "scale", "color" (multiplies the drawn material's colour), "material" (a Material asset;
// parts without one take the renderer's material).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/bounds.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh.h"

namespace engine {

/// The shape a primitive name stands for: "box", "cylinder", "cone", "sphere", "plane",
/// "roundedBox" (exact spelling).
std::optional<PrimitiveShape> PrimitiveFromName(std::string_view name);
/// "box, cylinder, cone, sphere, plane, roundedBox", for messages.
const char* PrimitiveNames();
/// The shape's mesh with the generator's default detail, made once per process (main thread).
const MeshData& PrimitiveMesh(PrimitiveShape shape);
/// Local bounds of PrimitiveMesh(shape).
const Bounds& PrimitiveBounds(PrimitiveShape shape);

/// One primitive of a model, placed in the model's space.
struct ModelPart {
  std::string primitive = "box";
  Vector3 position{0, 0, 0};
  /// Euler degrees (z, then x, then y).
  Vector3 rotation{0, 0, 0};
  Vector3 scale{1, 1, 1};
  /// Baked into the vertex colours.
  Color color{1, 1, 1, 1};
  /// Null: the part is drawn with the renderer's material.
  Ref<Material> material;

  bool operator==(const ModelPart&) const = default;
};

/// The parts of a model that share one material, composed into one mesh.
struct ModelMesh {
  Ref<Material> material;
  MeshData mesh;
};

class Model : public Asset {
  BH_OBJECT(Model, Asset)
  std::vector<ModelPart> parts;

  void OnLoaded() override { Rebuild(); }
  /// Composes the parts again; call after changing `parts` in code. A part with an unknown
  /// primitive is skipped with a "render: ..." line (files are checked when loaded).
  void Rebuild();

  /// One mesh per distinct part material, in order of first use; built on first call.
  const std::vector<ModelMesh>& meshes() const;
  /// Box around every part, in model space (a zero box for a model without parts).
  const Bounds& localBounds() const;
  /// Grows by one at every rebuild, so cached GPU copies know when they are stale.
  uint32_t version() const { return version_; }

 private:
  void Build() const;

  // Derived from `parts` on first use.
  mutable std::vector<ModelMesh> meshes_;
  mutable Bounds bounds_;
  mutable uint32_t version_ = 0;
  mutable bool built_ = false;
};

/// JSON form of a part (see the top of this file); a part must name a known primitive.
template <>
struct FieldTraits<ModelPart> {
  static FieldOps MakeOps();
};

}  // namespace engine
