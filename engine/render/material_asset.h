#pragma once
// Material: colour, picture and picture offset shared by the renderers that use it. A renderer
// makes its own copy on request (MeshRenderer::material()), so that scrolling one vehicle's
// tracks does not scroll every other user of the shared material.
//
// Data-asset JSON: {"asset": "Material", "name": "Tracks", "fields": {"color": "#5a4a3a",
//                   "texture": "tracks", "textureOffset": [0, 0], "textureScale": [1, 4]}}
// `texture` names a built-in picture ("checker", "tracks", "grass", "sand", "white") or a PNG
// path under the asset root.
#include <string>

#include "engine/core/asset.h"
#include "engine/math/math.h"

namespace engine {

class Material : public Asset {
  BH_OBJECT(Material, Asset)
  Color color{1, 1, 1, 1};
  std::string texture;
  Vector2 textureOffset{0, 0};
  Vector2 textureScale{1, 1};
  bool unlit = false;

  Vector2 mainTextureOffset() const { return textureOffset; }
  void SetMainTextureOffset(const Vector2& offset) { textureOffset = offset; }
};

}  // namespace engine
