/*
 * Turns GLSL text into linked GL programs and holds the shader bodies they are built from. Build
 * sends the vertex body, then the fragment body, through Compile, which puts a prelude for desktop
 * GL or ES and the caller's defines before each; it then links the two and returns the program, or
 * logs the driver's message and returns an empty one. The bodies carry no version line and choose
 * variants with #ifdef. Attribute locations, varyings and uniform names tie each vertex body to
 * its fragment body and to the code that feeds them, so they must change together. Build needs a
 * current GL context.
 */
#include "engine/render/shader.h"

#include <cstring>
#include <string>

#include "engine/log/log.h"

namespace engine::shaders {

namespace {

// The flag picks between GL's separate calls for programs and shaders. The length GL reports
// counts the terminating null and is 0 when there is no log, so the buffer holds at least one
// byte, and the loop at the end cuts the terminator and trailing newlines. With no log the result
// is an empty string.
std::string InfoLog(GLuint id, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
  }
  std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (program) {
    glGetProgramInfoLog(id, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(id, length, nullptr, text.data());
  }
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n'))
    text.pop_back();
  return text;
}

// The version line and, for ES, the default precisions, put before every shader's body.
const char* Prelude(GLenum stage) {
  if (!gl::IsEs()) return "#version 330 core\n";
  if (stage == GL_VERTEX_SHADER) return "#version 300 es\nprecision highp float;\n";
  // GLSL ES gives fragment shaders no default precision for float or sampler2DShadow, so
  // kMeshFragment would not compile there without these lines.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
         "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
}

// Returns a shader the caller must delete, or 0 once the error is logged and the failed shader
// deleted. The source must be null-terminated.
GLuint Compile(std::string_view name, GLenum stage, const char* source, std::string_view defines) {
  // A body that brings its own version line loses it: the prelude names the version.
  if (std::strncmp(source, "#version", 8) == 0) {
    // A source that is a version line with no newline becomes an empty body, not a null pointer.
    const char* next = std::strchr(source, '\n');
    source = next ? next + 1 : "";
  }
  const GLuint shader = glCreateShader(stage);
  // The version must come first, and the defines must precede the body for its #ifdef lines to see
  // them. A length of -1 means null-terminated; defines is a view that need not end in a null, so
  // its size is passed instead, and an empty view, whose data may be null, is replaced by an empty
  // literal.
  const char* parts[3] = {Prelude(stage), defines.empty() ? "" : defines.data(), source};
  const GLint lengths[3] = {-1, static_cast<GLint>(defines.size()), -1};
  glShaderSource(shader, 3, parts, lengths);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    log::Error("render: shader '{0}' ({1}) does not compile: {2}", name,
               stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

gl::Program Build(std::string_view name, const char* vertexSource, const char* fragmentSource,
                  std::string_view defines) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource, defines);
  // A failed vertex stage skips the fragment stage and leaves fs at 0, so only the first compile
  // error is logged.
  const GLuint fs = vs != 0 ? Compile(name, GL_FRAGMENT_SHADER, fragmentSource, defines) : 0;
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    return {};
  }
  gl::Program program = gl::Program::Create();
  glAttachShader(program.Id(), vs);
  glAttachShader(program.Id(), fs);
  glLinkProgram(program.Id());
  // Both shaders are still attached, so GL only marks them here and frees them once the program
  // lets go of them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.Id(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    log::Error("render: shader '{0}' does not link: {1}", name, InfoLog(program.Id(), true));
    return {};
  }
  return program;
}

// A mat4 attribute fills four locations, so iModel takes 4 to 7 and iColor starts at 8. Normals
// use the inverse transpose to stay perpendicular under uneven scale, which needs an invertible
// model matrix. Ambient blends by n.y: 1 gives the sky colour, -1 the ground colour, 0 an even
// mix. Unlit instances get ambient 1 and direct 0, leaving the plain albedo. Faces turned from the
// light clear the shadow flag, as they have no direct light to darken.
const char* const kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: the model matrix, the material's colour, its uv transform (xy scale, zw
// offset) and flags (x unlit, y receives shadows, z textured).
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUvTransform;
layout(location = 10) in vec4 iFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalBias;  // metres the shadow lookup moves off the surface
uniform vec3 uToLight;      // unit vector towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uShadowsOn;
// Faces are flat, so the light a face gets is the same at each of its corners: it is worked
// out here and the fragment shader only scales the direct part by the shadow.
out vec3 vAmbient;
out vec3 vDirect;
out vec2 vUv;
out vec4 vColor;
#ifdef FOG
out vec3 vWorld;
#endif
out vec3 vShadowPos;  // 0..1 in the shadow map, z the depth to compare
flat out vec2 vFlags;  // x looks the shadow up, y samples the texture
invariant gl_Position;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vec3 n = normalize(transpose(inverse(mat3(iModel))) * aNormal);
  bool unlit = iFlags.x > 0.5;
  vAmbient = unlit ? vec3(1.0) : mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  float diffuse = unlit ? 0.0 : max(dot(n, uToLight), 0.0);
  vDirect = uLightColor * diffuse;
  vUv = aUv * iUvTransform.xy + iUvTransform.zw;
  vColor = iColor * aColor;
  vFlags = vec2((uShadowsOn != 0 && iFlags.y > 0.5 && diffuse > 0.0) ? 1.0 : 0.0, iFlags.z);
#ifdef FOG
  vWorld = world.xyz;
#endif
  vec4 light = uLightViewProj * vec4(world.xyz + n * uNormalBias, 1.0);
  vShadowPos = light.xyz / light.w * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

// Shadow scales only the direct light: at strength 0.6 a fully shadowed pixel keeps 0.4 of it and
// all its ambient. Fog grows linearly, so with start 50 and end 150 a point 100 away is half fog;
// the 1e-3 floor avoids dividing by zero when start equals end. Fog leaves alpha alone.
const char* const kMeshFragment = R"(in vec3 vAmbient;
in vec3 vDirect;
in vec2 vUv;
in vec4 vColor;
#ifdef FOG
in vec3 vWorld;
#endif
in vec3 vShadowPos;
flat in vec2 vFlags;  // x looks the shadow up, y samples the texture
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;  // linear filtering: one lookup is a 2 x 2 comparison
uniform vec2 uShadowTexel;
uniform float uShadowStrength;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end
out vec4 fragColor;

// Two filtered lookups half a texel apart on a diagonal, each a 2 x 2 comparison: a soft
// edge over three texels. The other diagonal would add next to nothing, and a software
// rasteriser runs both sides of a branch, so no lookups are saved by testing first.
// Everything outside the map counts as lit.
float Lit() {
  vec3 p = vShadowPos;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  vec2 d = 0.5 * uShadowTexel;
  return 0.5 * (texture(uShadowMap, vec3(p.xy - d, p.z)) + texture(uShadowMap, vec3(p.xy + d, p.z)));
}

void main() {
  vec4 albedo = vColor;
  if (vFlags.y > 0.5) albedo *= texture(uTexture, vUv);
  vec3 direct = vDirect;
  if (vFlags.x > 0.5) direct *= mix(1.0, Lit(), uShadowStrength);
  vec3 color = albedo.rgb * (vAmbient + direct);
#ifdef FOG
  float f = clamp((distance(vWorld, uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  color = mix(color, uFogColor, f);
#endif
  fragColor = vec4(color, albedo.a);
}
)";

// Reads position and model matrix from the same locations as kMeshVertex. It applies no normal
// bias; that offset belongs to the lookup in kMeshVertex.
const char* const kDepthVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPosition, 1.0); }
)";

const char* const kDepthFragment = R"(void main() {}
)";

// Three vertices with no attributes make one triangle, (-1,-1), (3,-1), (-1,3), that covers the
// whole view. Its depth is exactly 1, so against a depth buffer cleared to 1 a depth test must
// accept equal values, as GL_LEQUAL does.
const char* const kSkyVertex = R"(void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane, behind everything drawn
}
)";

// gl_FragCoord.y counts pixels up from the bottom of the target, so uHeight must be in that
// target's pixels. The blend is a smoothstep: a quarter of the way up gives about 0.16 of the top
// colour.
const char* const kSkyFragment = R"(uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uHeight;
out vec4 fragColor;
void main() {
  float t = clamp(gl_FragCoord.y / uHeight, 0.0, 1.0);
  fragColor = vec4(mix(uSkyBottom, uSkyTop, t * t * (3.0 - 2.0 * t)), 1.0);
}
)";

const char* const kUpscaleVertex = R"(out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() {
  fragColor = texture(uScene, vUv);
}
)";

// The locations must match SpriteBuffers::Init. The parameters are interpolated, so a quad's four
// corners should carry equal aParams, while aLocal varies from corner to corner.
const char* const kSpriteVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec2 aLocal;  // position in the shape
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vColor2;
out vec4 vParams;
out vec2 vLocal;
void main() {
  vUv = aUv;
  vColor = aColor;
  vColor2 = aColor2;
  vParams = aParams;
  vLocal = aLocal;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// One program per shape: a software rasteriser runs every side of a branch for every pixel,
// so a shape's pixels pay only for their own arithmetic.
const char* const kSpriteFragment = R"(in vec2 vUv;
in vec4 vColor;
in vec4 vColor2;
in vec4 vParams;
in vec2 vLocal;
uniform sampler2D uTexture;
out vec4 fragColor;

#ifdef ROUNDED
float RoundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#endif

void main() {
  vec4 tex = texture(uTexture, vUv);
  vec4 color = vColor * tex;
#if defined(ROUNDED)
  // Rounded rectangle: params = half size, corner radius, border width; local = from centre.
  float d = RoundBox(vLocal, vParams.xy, vParams.z);
  float aa = max(fwidth(d), 1e-4);
  if (vParams.w > 0.0) {
    float inner = clamp(0.5 - (d + vParams.w) / aa, 0.0, 1.0);
    color = mix(vColor2, color, inner);
  }
  color.a *= clamp(0.5 - d / aa, 0.0, 1.0);
#elif defined(RADIAL)
  // Radial fill: params = amount, start angle, +1 clockwise / -1 anticlockwise; local -1..1.
  float a = atan(vLocal.y, vLocal.x);
  float swept = mod((vParams.y - a) * vParams.z, 6.28318531);
  if (swept > vParams.x * 6.28318531) discard;
#elif defined(TEXT)
  // Distance-field glyph: params = pixels per distance step, outline width in pixels.
  float d = (tex.a * 255.0 - 128.0) * vParams.x;
  float aa = max(fwidth(d), 1e-4);
  float fill = clamp(d / aa + 0.5, 0.0, 1.0);
  if (vParams.y > 0.0) {
    color = mix(vColor2, vColor, fill);
    color.a *= clamp((d + vParams.y) / aa + 0.5, 0.0, 1.0);
  } else {
    color = vec4(vColor.rgb, vColor.a * fill);
  }
#endif
  if (color.a <= 0.002) discard;
  fragColor = color;
}
)";

}  // namespace engine::shaders
