/*
 * Gathers quads on the CPU and draws them with one vertex array and indexed triangles. After a
 * single Init, each round is Clear, then Quad for each sprite with its four vertices filled in,
 * then Draw, which uploads everything and walks the runs in order. Draw does not empty the batch,
 * so without Clear the old quads are drawn again.
 */
#include "engine/render/sprite_batch.h"

#include <cstddef>

namespace engine {

void SpriteBuffers::Init() {
  vao = gl::VertexArray::Create();
  vertices = gl::Buffer::Create();
  indices = gl::Buffer::Create();
  glBindVertexArray(vao.Id());
  // Each attribute pointer records the buffer bound at that moment, so this must come before the
  // attribute calls.
  glBindBuffer(GL_ARRAY_BUFFER, vertices.Id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.Id());
  const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
  auto attribute = [&](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
  };
  attribute(0, 3, offsetof(SpriteVertex, position));
  attribute(1, 2, offsetof(SpriteVertex, uv));
  attribute(2, 4, offsetof(SpriteVertex, color));
  attribute(3, 4, offsetof(SpriteVertex, color2));
  attribute(4, 4, offsetof(SpriteVertex, params));
  attribute(5, 2, offsetof(SpriteVertex, local));
  glBindVertexArray(0);
}

void SpriteBuffers::Bind() const {
  glBindVertexArray(vao.Id());
  // The array buffer binding is not part of the vertex array, and Draw's uploads need it.
  glBindBuffer(GL_ARRAY_BUFFER, vertices.Id());
}

void SpriteBatch::Init() {
  buffers_.Init();
}

void SpriteBatch::Clear() {
  vertices_.clear();
  commands_.clear();
}

// A run grows only while texture and shape repeat: A, A, B, A makes three commands, because
// merging the last A would change the blending order.
SpriteVertex* SpriteBatch::Quad(GLuint texture, SpriteShape shape) {
  const int quad = QuadCount();
  if (commands_.empty() || commands_.back().texture != texture || commands_.back().shape != shape) {
    commands_.push_back({texture, shape, quad, 0});
  }
  ++commands_.back().quadCount;
  vertices_.resize(vertices_.size() + 4);
  return &vertices_[vertices_.size() - 4];
}

int SpriteBatch::Draw(const SpritePrograms& programs) {
  if (commands_.empty()) return 0;
  const size_t quads = vertices_.size() / 4;
  // Indices never change for a given quad count; extend them only when the batch grows.
  while (indices_.size() < quads * 6) {
    // Six indices per quad stand for four vertices: the second quad has base 4 and gets 4, 5, 6,
    // 4, 6, 7.
    const auto base = static_cast<uint32_t>(indices_.size() / 6 * 4);
    for (uint32_t o : {0u, 1u, 2u, 0u, 2u, 3u})
      indices_.push_back(base + o);
  }
  buffers_.Bind();
  const size_t vertexBytes = vertices_.size() * sizeof(SpriteVertex);
  if (vertexBytes > vertexCapacity_) vertexCapacity_ = vertexBytes * 2;
  // Fresh storage each frame (orphaning) so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices_.data());
  const size_t indexBytes = indices_.size() * sizeof(uint32_t);
  // indices_ never shrinks, so the buffer is refilled only when it has outgrown the last upload.
  if (indexBytes > indexCapacity_) {
    indexCapacity_ = indexBytes;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices_.data(),
                 GL_STATIC_DRAW);
  }
  int calls = 0;
  GLuint program = 0;
  glActiveTexture(GL_TEXTURE0);
  for (const Command& c : commands_) {
    const GLuint wanted = programs[static_cast<size_t>(c.shape)];
    if (wanted != program) {
      program = wanted;
      glUseProgram(program);
    }
    glBindTexture(GL_TEXTURE_2D, c.texture);
    // The offset is in bytes: a run starting at quad 3 begins at 3 * 6 * 4 = 72.
    glDrawElements(
        GL_TRIANGLES, c.quadCount * 6, GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<size_t>(c.firstQuad) * 6 * sizeof(uint32_t)));
    ++calls;
  }
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine
