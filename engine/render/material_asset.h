#pragma once
// Material: colour, picture and picture offset shared by the renderers that use it. A renderer
// makes its own copy on request (MeshRenderer::material()), so that scrolling one object's
// treads does not scroll every other user of the shared material.
//
// Data-asset JSON: {"asset": "Material", "name": "Tracks", "fields": {"color": "#5a4a3a",
//                   "texture": "textures/tracks", "textureOffset": [0, 0], "textureScale": [1, 4]}}
// `texture` names a built-in picture ("checker", "panel", "white", ... see
// builtin_textures.h) or a PNG path under the asset root ("textures/sign.png").
//
// Besides the reflected fields a material holds named properties that game code sets by name
// (plain state, not saved): 4-vectors ("_ScreenBound") and texture offsets ("_GlowTex"). The
// texture offset under `textureProperty` is `textureOffset` itself.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/math.h"

namespace engine {

class Material : public Asset {
  BH_OBJECT(Material, Asset)
  /// Multiplies the texture; alpha below 1 draws blended.
  Color color{1, 1, 1, 1};
  std::string texture;
  /// uv' = uv × textureScale + textureOffset.
  Vector2 textureOffset{0, 0};
  Vector2 textureScale{1, 1};
  /// Lit by nothing: the colour shows as given.
  bool unlit = false;
  /// The property name the main texture goes by.
  std::string textureProperty = "_MainTex";

  Vector2 mainTextureOffset() const { return textureOffset; }
  void SetMainTextureOffset(const Vector2& offset) { textureOffset = offset; }

  /// Texture offset by property name: `textureProperty` (or "_MainTex", or empty) is
  /// textureOffset; other names are kept as properties.
  void SetTextureOffset(std::string_view property, const Vector2& offset);
  /// (0, 0) for a property never set.
  Vector2 GetTextureOffset(std::string_view property) const;
  /// A named 4-vector; (0, 0, 0, 0) for one never set.
  void SetVector(std::string_view property, const Vector4& value);
  Vector4 GetVector(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  /// Copies every field and property into `into` (a new copy's state).
  void CopyTo(Material& into) const;

 private:
  bool IsMainTexture(std::string_view property) const;
  Vector4* FindProperty(std::string_view property);
  const Vector4* FindProperty(std::string_view property) const;

  // Few per material: a linear search beats a map, and setting an existing one allocates
  // nothing.
  std::vector<std::pair<std::string, Vector4>> properties_;
};

/// Materials by name from assets/materials/<name>.json, through the current World's asset
/// store. Valid on the main thread, outside system loops, while a World exists.
namespace Materials {

/// The shared material asset "materials/<name>" (cached; changes affect all its users), or
/// nullptr after a "render: ..." line.
Material* Shared(std::string_view name);
/// A new copy of that material for one user, owned by the asset store (it lives as long as
/// the World; hold it by Ref), or nullptr after a "render: ..." line.
Material* Load(std::string_view name);

}  // namespace Materials

/// A renderer's own copy of `shared`, made into `instance` on the first call (a blank material
/// when there is no shared one).
Material* OwnMaterialCopy(const Ref<Material>& shared, std::unique_ptr<Material>& instance);

}  // namespace engine
