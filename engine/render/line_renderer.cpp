/*
 * Holds the points and look of a line and registers it with its World's RenderSystem while it is
 * enabled. WorldPositions gives the points in world space whichever space they are stored in. Once
 * instance_ is set, drawnMaterial prefers it to sharedMaterial.
 */
#include "engine/render/line_renderer.h"

#include <cassert>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

BH_REFLECT(LineRenderer) {
  return TypeBuilder<LineRenderer>("LineRenderer")
      .Field<&LineRenderer::positions>("positions")
      .Field<&LineRenderer::useWorldSpace>("useWorldSpace")
      .Field<&LineRenderer::width>("width")
      .Field<&LineRenderer::color>("color")
      .Field<&LineRenderer::sharedMaterial>("sharedMaterial")
      .Field<&LineRenderer::textureMode>("textureMode")
      .Build();
}

void LineRenderer::SetPositionCount(int count) {
  // A negative count is treated as 0. Growing adds points at the origin, and shrinking drops them
  // from the end.
  positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  assert(index >= 0 && index < positionCount() && "LineRenderer::SetPosition out of range");
  // Tested again because assert disappears in builds with NDEBUG; an index out of range then
  // changes nothing.
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  assert(index >= 0 && index < positionCount() && "LineRenderer::GetPosition out of range");
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return positions[static_cast<size_t>(index)];
}

void LineRenderer::WorldPositions(std::vector<Vector3>& out) const {
  // Replaces the old contents, so a caller can reuse one vector.
  out.resize(positions.size());
  if (useWorldSpace) {
    std::copy(positions.begin(), positions.end(), out.begin());
    return;
  }
  const Matrix4& m = transform().localToWorldMatrix();
  // A w of 1 makes the matrix's translation apply to the point.
  for (size_t i = 0; i < positions.size(); ++i)
    out[i] = Vector3(m * Vector4(positions[i], 1.0f));
}

Material* LineRenderer::material() {
  return OwnMaterialCopy(sharedMaterial, instance_);
}

const Material* LineRenderer::drawnMaterial() const {
  return instance_ ? instance_.get() : sharedMaterial.Get();
}

void LineRenderer::OnEnable() {
  if (RenderSystem* system = RenderSystem::Find(world())) system->Register(*this);
}

void LineRenderer::OnDisable() {
  if (RenderSystem* system = RenderSystem::Find(world())) system->Unregister(*this);
}

}  // namespace engine
