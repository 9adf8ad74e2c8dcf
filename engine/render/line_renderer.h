#pragma once
// LineRenderer: a camera-facing ribbon through two or more points, drawn by the render system
// in the world-sprite pass. Plain state.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/render/material_asset.h"

namespace engine {

class LineRenderer : public Component {
  BH_OBJECT(LineRenderer, Component)

  enum class TextureMode { Stretch, Tile };

  /// World positions, or local to this object when useWorldSpace is false.
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  /// Metres.
  float width = 0.2f;
  /// Multiplies the material's colour.
  Color color{1, 1, 1, 1};
  /// Texture, offset and scale come from it; null draws plain `color`.
  Ref<Material> sharedMaterial;
  /// Stretch: u runs 0..1 over the whole line. Tile: u is the distance along it in metres.
  TextureMode textureMode = TextureMode::Stretch;

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Resizes the list; new points are at the origin.
  void SetPositionCount(int count);
  /// Point `index` (0 ≤ index < positionCount()).
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  /// The points in world space, written into `out` (resized; reuse it to avoid allocation).
  void WorldPositions(std::vector<Vector3>& out) const;

  /// This line's own copy of the shared material, made on the first call.
  Material* material();
  /// The own copy when made, else the shared material (may be null).
  const Material* drawnMaterial() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  std::unique_ptr<Material> instance_;
  int renderSlot_ = -1;
};
BH_ENUM_SIZE(LineRenderer::TextureMode, 2)

}  // namespace engine
