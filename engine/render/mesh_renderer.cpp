#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"

namespace engine {

BH_REFLECT(MeshRenderer) {
  return TypeBuilder<MeshRenderer>("MeshRenderer")
      .Field<&MeshRenderer::mesh>("mesh")
      .Field<&MeshRenderer::color>("color")
      .Field<&MeshRenderer::sharedMaterial>("sharedMaterial")
      .Field<&MeshRenderer::castShadows>("castShadows")
      .Build();
}

Material* MeshRenderer::material() {
  if (!instance_) {
    instance_ = std::make_unique<Material>();
    if (const Material* shared = sharedMaterial.Get()) {
      Material::StaticType().CopyFields(*shared, *instance_);
      instance_->SetName(shared->Name() + " (Instance)");
    }
  }
  return instance_.get();
}

const Material* MeshRenderer::drawnMaterial() const {
  return instance_ ? instance_.get() : sharedMaterial.Get();
}

Bounds MeshRenderer::localBounds() const {
  if (mesh == "plane") return {{0, 0, 0}, {0.5f, 0, 0.5f}};
  return {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
}

Bounds MeshRenderer::bounds() const {
  return localBounds().Transformed(transform().localToWorldMatrix());
}

}  // namespace engine
