#pragma once
// Per-draw surface parameters for meshes.
#include "engine/math/math.h"

namespace engine {

class Texture;

struct MaterialParams {
  /// Multiplies the texture and the vertex colours. Alpha below 1 draws the mesh blended,
  /// after the opaque ones, sorted back to front.
  Color color{};
  /// Not owned; must live until the frame's EndFrame. Null samples plain white.
  const Texture* texture = nullptr;
  /// uv' = uv × textureScale + textureOffset (offset scrolls, e.g. treads).
  Vector2 textureOffset{0, 0};
  Vector2 textureScale{1, 1};
  /// Skips lighting and shadows: the colour shows as given (fog still applies).
  bool unlit = false;
  /// Draws into the shadow map.
  bool castShadows = true;
  /// Darkened where the shadow map says the light is blocked.
  bool receiveShadows = true;
};

}  // namespace engine
