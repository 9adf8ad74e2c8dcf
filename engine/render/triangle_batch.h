#pragma once
// Collects indexed textured triangles for the 2D overlay, each run with its own texture and
// clip rectangle (developer tools draw their panels this way). Drawn after the overlay's
// quads with the same sprite program, in submission order, one draw call per run. The arrays
// are kept between frames, so a steady frame allocates nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/gl_object.h"
#include "engine/render/sprite_batch.h"

namespace engine {

class TriangleBatch {
 public:
  /// Creates the GL buffers. Needs a current context.
  void Init();
  void Clear();
  /// Appends one run. Indices refer to `vertices`; `clip` is x, y, width, height in pixels of
  /// the framebuffer (origin bottom-left).
  void Add(GLuint texture, std::span<const SpriteVertex> vertices,
           std::span<const uint32_t> indices, const int clip[4]);
  bool Empty() const { return commands_.empty(); }
  int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }
  /// Uploads and draws every run with the bound sprite program; scissoring is off afterwards.
  /// Returns the draw calls made.
  int Draw();

 private:
  struct Command {
    GLuint texture;
    uint32_t firstIndex;
    uint32_t indexCount;
    int clip[4];
  };
  std::vector<SpriteVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Command> commands_;
  SpriteBuffers buffers_;
};

}  // namespace engine
