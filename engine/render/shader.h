#pragma once
// Compiling GLSL programs and the renderer's built-in shader sources.
#include <string_view>

#include "engine/render/gl_object.h"

namespace engine::shaders {

/// Compiles and links a vertex + fragment program; `defines` ("#define X\n" lines) go before
/// both sources. Logs "render: shader '<name>' ..." with the driver's message and returns an
/// empty program on failure.
gl::Program Build(std::string_view name, const char* vertexSource, const char* fragmentSource,
                  std::string_view defines = {});

/// Lit, textured, shadowed meshes; with FOG defined, faded into the fog colour with distance.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// Depth only, for the shadow map.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
/// Full-screen vertical sky gradient.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Full-screen copy of the scaled 3D view, filtered by the sampler (`uScene`).
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;
/// Quads for the overlay, world-space UI, billboards and lines. The fragment shader is built
/// once per shape, with ROUNDED, RADIAL or TEXT defined (none: colour × texture).
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace engine::shaders
