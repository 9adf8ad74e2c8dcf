/*
 * Packs the separate position, normal, UV and colour arrays of a MeshData into one interleaved
 * vertex buffer and uploads it beside a 32-bit index buffer. The vertex array records the layout
 * and the index buffer, so a draw needs only that array bound. Bounds and closedness are worked
 * out in the same call, since the GpuMesh keeps no CPU copy of the data.
 */
#include "engine/render/gpu_mesh.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace engine {

namespace {

// 36 bytes without padding, at offsets 0, 12, 24 and 32. Types and component counts must match the
// glVertexAttribPointer calls in Upload.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// Clamping keeps the cast in range and the added half rounds to nearest: 0.5 gives 127.5 + 0.5 =
// 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

GpuMesh GpuMesh::Upload(const MeshData& data) {
  assert(data.Valid());
  std::vector<Vertex> vertices(data.VertexCount());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vector3& p = data.positions[i];
    const Vector3& n = data.normals[i];
    const Vector2& t = data.uvs[i];
    const Color& c = data.colors[i];
    vertices[i] = {{p.x, p.y, p.z},
                   {n.x, n.y, n.z},
                   {t.x, t.y},
                   {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
  }
  GpuMesh mesh;
  mesh.vao_ = gl::VertexArray::Create();
  mesh.vertices_ = gl::Buffer::Create();
  mesh.indices_ = gl::Buffer::Create();
  glBindVertexArray(mesh.vao_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices_.Id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  // The vertex array stores this binding, so it must be bound already and the index buffer must
  // stay bound until it is released.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices_.Id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(kColor);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  mesh.indexCount_ = static_cast<int32_t>(data.indices.size());
  mesh.bounds_ = ComputeBounds(data);
  mesh.closed_ = IsClosed(data);
  return mesh;
}

}  // namespace engine
