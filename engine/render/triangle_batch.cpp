/*
 * Packs separate triangle runs into one shared vertex list and one index list, then draws them one
 * by one under their own scissor rectangles. Add shifts the indices and records the range, and
 * Draw uploads both lists whole before walking the commands. Init must precede Draw.
 */
#include "engine/render/triangle_batch.h"

namespace engine {

void TriangleBatch::Init() {
  buffers_.Init();
}

void TriangleBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
}

void TriangleBatch::Add(GLuint texture, std::span<const SpriteVertex> vertices,
                        std::span<const uint32_t> indices, const int clip[4]) {
  if (indices.empty()) return;
  // Turns run-local indices into batch-wide ones: with 4 vertices already stored, index 2 becomes
  // 6.
  const auto base = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  const auto first = static_cast<uint32_t>(indices_.size());
  for (uint32_t i : indices)
    indices_.push_back(base + i);
  commands_.push_back({texture,
                       first,
                       static_cast<uint32_t>(indices.size()),
                       {clip[0], clip[1], clip[2], clip[3]}});
}

int TriangleBatch::Draw() {
  if (commands_.empty()) return 0;
  // Must come before the uploads: the index upload goes to the buffer attached to the bound vertex
  // array.
  buffers_.Bind();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(SpriteVertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
               indices_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_SCISSOR_TEST);
  int calls = 0;
  for (const Command& c : commands_) {
    glScissor(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<size_t>(c.firstIndex) * sizeof(uint32_t)));
    ++calls;
  }
  glDisable(GL_SCISSOR_TEST);
  // Unbound so that a later index buffer binding elsewhere cannot replace the one this vertex
  // array holds.
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine
