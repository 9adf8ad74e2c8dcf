/*
 * Looks up, changes and copies materials. A property name goes one of two ways: names that mean
 * the main texture reach the textureOffset field, the others a short list of named vectors. CopyTo
 * duplicates both halves, and Load and OwnMaterialCopy both build on it; they differ in who owns
 * the result, the asset store or the caller's unique_ptr.
 */
#include "engine/render/material_asset.h"

#include "engine/assets/asset_store.h"
#include "engine/log/log.h"

namespace engine {

BH_REFLECT(Material) {
  return TypeBuilder<Material>("Material")
      .Field<&Material::color>("color")
      .Field<&Material::texture>("texture")
      .Field<&Material::textureOffset>("textureOffset")
      .Field<&Material::textureScale>("textureScale")
      .Field<&Material::unlit>("unlit")
      .Field<&Material::textureProperty>("textureProperty")
      .Build();
}

// "_MainTex" stays an alias even when textureProperty holds another name. SetVector and
// HasProperty do not ask here; they go straight to the list.
bool Material::IsMainTexture(std::string_view property) const {
  return property.empty() || property == textureProperty || property == "_MainTex";
}

// The result points into properties_, so an append by SetVector can invalidate it. Use it at once
// and do not keep it.
Vector4* Material::FindProperty(std::string_view property) {
  for (auto& [name, value] : properties_)
    if (name == property) return &value;
  return nullptr;
}

const Vector4* Material::FindProperty(std::string_view property) const {
  return const_cast<Material*>(this)->FindProperty(property);
}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
  if (IsMainTexture(property)) {
    textureOffset = offset;
    return;
  }
  SetVector(property, Vector4(offset, 0, 0));
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
  if (IsMainTexture(property)) return textureOffset;
  // The offset sits in x and y: (0.5, 0) set for "_GlowTex" is stored as (0.5, 0, 0, 0) and cut
  // back to two components here.
  return Vector2(GetVector(property));
}

void Material::SetVector(std::string_view property, const Vector4& value) {
  if (Vector4* v = FindProperty(property)) {
    *v = value;
    return;
  }
  properties_.emplace_back(std::string(property), value);
}

Vector4 Material::GetVector(std::string_view property) const {
  const Vector4* v = FindProperty(property);
  return v ? *v : Vector4(0.0f);
}

bool Material::HasProperty(std::string_view property) const {
  return FindProperty(property) != nullptr;
}

void Material::CopyTo(Material& into) const {
  StaticType().CopyFields(*this, into);
  // The named properties are not reflected, so CopyFields does not carry them.
  into.properties_ = properties_;
}

namespace Materials {

Material* Shared(std::string_view name) {
  std::string error;
  const std::string path = "materials/" + std::string(name);
  Asset* asset = AssetStore::Of(World::Current()).LoadAsset(path, Material::StaticType(), error);
  if (!asset) log::Error("render: no material \"{0}\": {1}", name, error);
  return static_cast<Material*>(asset);
}

Material* Load(std::string_view name) {
  const Material* shared = Shared(name);
  if (!shared) return nullptr;
  auto* copy =
      static_cast<Material*>(AssetStore::Of(World::Current())
                                 .Create(Material::StaticType(), shared->Name() + " (Instance)"));
  shared->CopyTo(*copy);
  return copy;
}

}  // namespace Materials

Material* OwnMaterialCopy(const Ref<Material>& shared, std::unique_ptr<Material>& instance) {
  // Once a copy exists `shared` is no longer read, so assigning another shared material later does
  // not change it.
  if (!instance) {
    instance = std::make_unique<Material>();
    if (const Material* source = shared.Get()) {
      source->CopyTo(*instance);
      instance->SetName(source->Name() + " (Instance)");
    }
  }
  return instance.get();
}

}  // namespace engine
