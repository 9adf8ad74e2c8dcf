#pragma once
// RAII owners for OpenGL object names. Every owner must be created while a GraphicsContext is
// current. Owners that outlive their context are dropped without a GL call (the context took
// their objects with it), so a late destruction never calls into a dead context nor deletes a
// same-numbered object of a newer one.
#include <epoxy/gl.h>

#include <cstdint>
#include <utility>

namespace engine {

namespace gl {

/// Identifies the live GraphicsContext: a new number for each context, 0 while none exists.
uint32_t ContextGeneration();
inline bool ContextAlive() {
  return ContextGeneration() != 0;
}
/// True while the live context speaks OpenGL ES 3.0 rather than desktop OpenGL 3.3 core.
bool IsEs();
/// False on WebGL 2, which is ES 3.0 without texture swizzles (GL_TEXTURE_SWIZZLE_*).
bool HasTextureSwizzle();
/// True on WebGL 2: a browser's software WebGL (SwiftShader) takes several times longer for a
/// scaling glBlitFramebuffer than for drawing the same pixels with a textured triangle.
bool ScaledBlitIsSlow();

struct BufferKind {
  static GLuint Create() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteBuffers(1, &id); }
};
struct VertexArrayKind {
  static GLuint Create() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteVertexArrays(1, &id); }
};
struct TextureKind {
  static GLuint Create() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteTextures(1, &id); }
};
struct FramebufferKind {
  static GLuint Create() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteFramebuffers(1, &id); }
};
struct RenderbufferKind {
  static GLuint Create() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteRenderbuffers(1, &id); }
};
struct ProgramKind {
  static GLuint Create() { return glCreateProgram(); }
  static void Delete(GLuint id) { glDeleteProgram(id); }
};

/// Owns one GL object name of the given kind; 0 means none. Move-only.
template <class Kind>
class Object {
 public:
  Object() = default;
  /// Takes ownership of an existing name of the current context.
  explicit Object(GLuint id) : id_(id), generation_(ContextGeneration()) {}
  ~Object() { Reset(); }
  Object(Object&& other) noexcept
      : id_(std::exchange(other.id_, 0)), generation_(other.generation_) {}
  Object& operator=(Object&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
      generation_ = other.generation_;
    }
    return *this;
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// A fresh GL object. Valid only with a current context.
  static Object Create() { return Object(Kind::Create()); }

  GLuint Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_ != 0 && generation_ == ContextGeneration()) Kind::Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
  uint32_t generation_ = 0;
};

using Buffer = Object<BufferKind>;
using VertexArray = Object<VertexArrayKind>;
using TextureName = Object<TextureKind>;
using Framebuffer = Object<FramebufferKind>;
using Renderbuffer = Object<RenderbufferKind>;
using Program = Object<ProgramKind>;

}  // namespace gl
}  // namespace engine
