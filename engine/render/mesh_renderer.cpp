/*
 * Connects an object's mesh name and materials to the render system. Resolve turns the name into a
 * primitive or a loaded model and caches the answer in mutable members, so the const queries for
 * source and bounds can call it each time at little cost. Enabling and disabling the component
 * registers and unregisters it with its world's render system.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/assets/asset_store.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/object_path.h"
#include "engine/render/render_system.h"

namespace engine {

BH_REFLECT(MeshRenderer) {
  return TypeBuilder<MeshRenderer>("MeshRenderer")
      .Field<&MeshRenderer::mesh>("mesh")
      .Field<&MeshRenderer::color>("color")
      .Field<&MeshRenderer::sharedMaterial>("sharedMaterial")
      .Field<&MeshRenderer::castShadows>("castShadows")
      .Field<&MeshRenderer::receiveShadows>("receiveShadows")
      .Field<&MeshRenderer::overlayMaterials>("overlayMaterials")
      .Build();
}

Material* MeshRenderer::material() {
  return OwnMaterialCopy(sharedMaterial, instance_);
}

const Material* MeshRenderer::drawnMaterial() const {
  return instance_ ? instance_.get() : sharedMaterial.Get();
}

void MeshRenderer::AddOverlayMaterial(Material& m) {
  overlayMaterials.emplace_back(m);
}

void MeshRenderer::RemoveOverlayMaterial(const Material& m) {
  // Compares asset ids and stops at the first match, so a material added twice needs two removals;
  // one that is not listed changes nothing.
  auto it = std::find_if(overlayMaterials.begin(), overlayMaterials.end(),
                         [&](const Ref<Material>& r) { return r.Id() == m.Id(); });
  if (it != overlayMaterials.end()) overlayMaterials.erase(it);
}

void MeshRenderer::Resolve() const {
  // A model reference that has since become null forces a new lookup although the name is
  // unchanged. Missing has no such exception: a failed name is not tried again until `mesh`
  // changes.
  const bool modelGone = kind_ == SourceKind::Model && !model_;
  if (kind_ != SourceKind::Unresolved && resolvedMesh_ == mesh && !modelGone) return;
  // Recorded before the attempt, so a failure also counts as resolved and does not log on each
  // call.
  resolvedMesh_ = mesh;
  model_.Reset();
  // Primitive names win: a model asset called "box" could not be reached by that name.
  if (std::optional<PrimitiveShape> shape = PrimitiveFromName(mesh)) {
    kind_ = SourceKind::Primitive;
    primitive_ = *shape;
    return;
  }
  std::string error;
  Asset* asset = AssetStore::Of(world()).LoadAsset(mesh, Model::StaticType(), error);
  if (!asset) {
    kind_ = SourceKind::Missing;
    log::Error("render: {0}: MeshRenderer.mesh: \"{1}\" is no primitive ({2}) and no model: {3}",
               ObjectPath(gameObject()), mesh, PrimitiveNames(), error);
    return;
  }
  kind_ = SourceKind::Model;
  model_ = static_cast<Model*>(asset);
}

MeshRenderer::MeshSource MeshRenderer::meshSource() const {
  Resolve();
  if (kind_ == SourceKind::Primitive) return {primitive_, nullptr};
  if (kind_ == SourceKind::Model) return {std::nullopt, model_.Get()};
  return {};
}

Bounds MeshRenderer::localBounds() const {
  const MeshSource source = meshSource();
  if (source.primitive) return PrimitiveBounds(*source.primitive);
  if (source.model) return source.model->localBounds();
  return PrimitiveBounds(PrimitiveShape::Box);
}

Bounds MeshRenderer::bounds() const {
  return localBounds().Transformed(transform().localToWorldMatrix());
}

void MeshRenderer::OnEnable() {
  // In a world without a render system the component simply stays unregistered.
  if (RenderSystem* system = RenderSystem::Find(world())) system->Register(*this);
}

void MeshRenderer::OnDisable() {
  if (RenderSystem* system = RenderSystem::Find(world())) system->Unregister(*this);
}

}  // namespace engine
