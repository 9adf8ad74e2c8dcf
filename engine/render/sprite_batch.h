#pragma once
// Collects textured quads for one pass (the 2D overlay or the world's blended sprites) and
// draws them in submission order, one draw call per run of quads that share a texture and a
// shape. The vertex and index arrays are kept between frames, so a steady frame allocates
// nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_object.h"

namespace engine {

struct SpriteVertex {
  Vector3 position;
  Vector2 uv;
  Vector4 color;
  Vector4 color2;  // border or outline colour
  Vector4 params;  // per mode, see the sprite shader
  Vector2 local;   // position inside the shape
};

/// What a quad's pixels work out; each shape is drawn with its own build of the sprite program.
enum class SpriteShape : uint8_t {
  Plain,    // colour × texture
  Rounded,  // rounded rectangle with an optional border
  Radial,   // the swept part of a radial fill
  Text,     // distance-field glyph with an optional outline
};
inline constexpr size_t kSpriteShapeCount = 4;
/// The sprite program of each shape, in SpriteShape's order.
using SpritePrograms = std::array<GLuint, kSpriteShapeCount>;

/// A vertex array with its vertex and index buffers, SpriteVertex's attributes declared at
/// locations 0 to 5 as the sprite shader reads them.
struct SpriteBuffers {
  /// Creates the GL objects. Needs a current context.
  void Init();
  /// Binds the vertex array and its vertex buffer (the index buffer is part of the array).
  void Bind() const;

  gl::VertexArray vao;
  gl::Buffer vertices;
  gl::Buffer indices;
};

class SpriteBatch {
 public:
  /// Creates the GL buffers. Needs a current context.
  void Init();
  void Clear();
  /// Four vertices for one quad, corners in order around the edge; filled by the caller.
  /// Valid until the next Quad call.
  SpriteVertex* Quad(GLuint texture, SpriteShape shape = SpriteShape::Plain);
  bool Empty() const { return commands_.empty(); }
  int QuadCount() const { return static_cast<int>(vertices_.size() / 4); }
  /// Uploads and draws every quad, each run with its shape's program (whose uniforms the caller
  /// has set). Returns the draw calls made.
  int Draw(const SpritePrograms& programs);

 private:
  struct Command {
    GLuint texture;
    SpriteShape shape;
    int firstQuad;
    int quadCount;
  };
  std::vector<SpriteVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Command> commands_;
  SpriteBuffers buffers_;
  size_t vertexCapacity_ = 0;
  size_t indexCapacity_ = 0;
};

}  // namespace engine
