#pragma once
// A mesh uploaded to the GPU: one interleaved vertex buffer, one index buffer, one vertex
// array. Move-only; valid only while the GraphicsContext lives.
#include <cstdint>

#include "engine/render/gl_object.h"
#include "engine/render/mesh.h"

namespace engine {

class GpuMesh {
 public:
  GpuMesh() = default;
  /// Uploads `data`, which must be Valid(). Needs a current context.
  static GpuMesh Upload(const MeshData& data);

  /// Number of indices (3 per triangle); 0 for an empty mesh.
  int32_t IndexCount() const { return indexCount_; }
  /// Bounds of the uploaded positions, in the mesh's own space.
  const Bounds& LocalBounds() const { return bounds_; }
  GLuint VertexArray() const { return vao_.Id(); }
  /// IsClosed(data) at upload: faces turned away from a viewer are hidden behind the others.
  bool Closed() const { return closed_; }
  explicit operator bool() const { return indexCount_ > 0; }

  /// Vertex attribute locations shared by the mesh shaders.
  static constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kColor = 3;

 private:
  gl::VertexArray vao_;
  gl::Buffer vertices_;
  gl::Buffer indices_;
  int32_t indexCount_ = 0;
  Bounds bounds_;
  bool closed_ = false;
};

}  // namespace engine
