#include "engine/render/renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>
#include <utility>

#include "engine/log/log.h"
#include "engine/render/gpu_mesh.h"
#include "engine/render/shader.h"

namespace engine {

namespace {

constexpr GLint kTextureUnit = 0;
// The shadow map keeps a unit of its own, so DrawMeshes can rebind colour textures on unit 0
// without disturbing it.
constexpr GLint kShadowUnit = 1;

void SetColor3(GLint location, const Color& c) {
  glUniform3f(location, c.r, c.g, c.b);
}

// glClearDepth is desktop-only, glClearDepthf needs GL 4.1 there.
void ClearDepth(float depth) {
  if (gl::IsEs()) {
    glClearDepthf(depth);
  } else {
    glClearDepth(depth);
  }
}

// Clip planes of a view-projection matrix (GL clip space, −w..w on every axis).
std::array<Vector4, 6> PlanesOf(const Matrix4& m) {
  // glm matrices are indexed by column, so the transpose makes t[i] the i-th row. A point is
  // inside the left plane when x + w ≥ 0, which is row 3 plus row 0 applied to the point; the
  // other five follow the same pattern. The planes are not normalised, which is enough for the
  // sign test in Overlaps but not for measuring distances.
  const Matrix4 t = glm::transpose(m);  // rows of m
  return {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
}

// False when the box lies wholly outside one of the planes.
bool Overlaps(const std::array<Vector4, 6>& planes, const Bounds& b) {
  const Vector3 lo = b.min(), hi = b.max();
  for (const Vector4& p : planes) {
    // Picks the box corner lying furthest along the plane's normal; if even that one is behind the
    // plane, the whole box is. The test errs towards keeping: a box near a frustum edge can be
    // outside and still pass because no single plane rejects it.
    const Vector3 farthest{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
    if (p.x * farthest.x + p.y * farthest.y + p.z * farthest.z + p.w < 0.0f) return false;
  }
  return true;
}

}  // namespace

// The square root is there because the scale applies to both width and height. 2560 × 1440 has
// four times the budget, so it gives 0.5 and a 1280 × 720 scene. The floor of 0.25 is reached at
// sixteen times the budget (5120 × 2880); beyond that the scene exceeds the budget.
float DefaultRenderScale(int viewportWidth, int viewportHeight) {
  constexpr double kBudgetPixels = 1280.0 * 720.0;
  const double pixels = static_cast<double>(viewportWidth) * viewportHeight;
  if (pixels <= kBudgetPixels) return 1.0f;
  return std::max(0.25f, static_cast<float>(std::sqrt(kBudgetPixels / pixels)));
}

Renderer::MeshProgram Renderer::BuildMeshProgram(std::string_view name, std::string_view defines) {
  MeshProgram p;
  // Set before building, so that a failed build also counts as tried and MeshProgramForFrame does
  // not compile it again every frame.
  p.tried = true;
  p.program = shaders::Build(name, shaders::kMeshVertex, shaders::kMeshFragment, defines);
  if (!p.program) return p;
  const GLuint m = p.program.Id();
  auto at = [m](const char* uniform) { return glGetUniformLocation(m, uniform); };
  // Filled by position, so this list must keep the field order of MeshUniforms. A uniform the
  // shader does not use yields -1, which glUniform calls ignore; EndFrame can therefore set the
  // fog values whichever program is active.
  p.uniforms = {at("uViewProj"),   at("uLightViewProj"), at("uNormalBias"),
                at("uTexture"),    at("uShadowMap"),     at("uShadowTexel"),
                at("uShadowsOn"),  at("uToLight"),       at("uLightColor"),
                at("uAmbientSky"), at("uAmbientGround"), at("uShadowStrength"),
                at("uCameraPos"),  at("uFogColor"),      at("uFog")};
  return p;
}

const Renderer::MeshProgram& Renderer::MeshProgramForFrame() {
  if (!frame_.fogEnabled) return meshProgram_;
  // The build runs inside EndFrame of the first frame with fog, so that frame also pays for the
  // shader compile.
  if (!foggedMeshProgram_.tried)
    foggedMeshProgram_ = BuildMeshProgram("mesh (fog)", "#define FOG\n");
  return foggedMeshProgram_.program ? foggedMeshProgram_ : meshProgram_;
}

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options) {
  if (!gl::ContextAlive()) {
    log::Error("render: a renderer needs a graphics context");
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique. If Init fails, the unique_ptr
  // destroys the partly built renderer along with whatever GL objects it already holds.
  std::unique_ptr<Renderer> renderer(new Renderer());
  if (!renderer->Init(options)) return nullptr;
  return renderer;
}

Renderer::~Renderer() = default;

bool Renderer::Init(const RendererOptions& options) {
  meshProgram_ = BuildMeshProgram("mesh", {});
  depthProgram_ = shaders::Build("depth", shaders::kDepthVertex, shaders::kDepthFragment);
  skyProgram_ = shaders::Build("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  if (!meshProgram_.program || !depthProgram_ || !skyProgram_) return false;
  constexpr std::array<std::string_view, kSpriteShapeCount> shapeDefines = {
      "", "#define ROUNDED\n", "#define RADIAL\n", "#define TEXT\n"};
  for (size_t i = 0; i < kSpriteShapeCount; ++i) {
    SpriteProgram& sprite = spritePrograms_[i];
    sprite.program =
        shaders::Build("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment, shapeDefines[i]);
    if (!sprite.program) return false;
    sprite.viewProj = glGetUniformLocation(sprite.program.Id(), "uViewProj");
    sprite.texture = glGetUniformLocation(sprite.program.Id(), "uTexture");
    spriteProgramIds_[i] = sprite.program.Id();
  }
  drawUpscale_ = options.drawUpscale;
  if (drawUpscale_) {
    upscaleProgram_ = shaders::Build("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment);
    if (!upscaleProgram_) return false;
    glUseProgram(upscaleProgram_.Id());
    glUniform1i(glGetUniformLocation(upscaleProgram_.Id(), "uScene"), kTextureUnit);
    glUseProgram(0);
  }

  depthLightViewProj_ = glGetUniformLocation(depthProgram_.Id(), "uLightViewProj");
  skyTop_ = glGetUniformLocation(skyProgram_.Id(), "uSkyTop");
  skyBottom_ = glGetUniformLocation(skyProgram_.Id(), "uSkyBottom");
  skyHeight_ = glGetUniformLocation(skyProgram_.Id(), "uHeight");

  // Shadow map: a depth texture compared in the shader. Clamped to its edge (ES has no border
  // colour); the shader treats everything outside the map as lit.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  shadowMapSize_ = std::max(options.shadowMapSize, 16);
  shadowMap_ = gl::TextureName::Create();
  glBindTexture(GL_TEXTURE_2D, shadowMap_.Id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize_, shadowMapSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  shadowFramebuffer_ = gl::Framebuffer::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.Id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.Id(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log::Error("render: shadow framebuffer is incomplete (0x{0:x})", status);
    return false;
  }

  const PixelImage white(1, 1, {255, 255, 255, 255});
  white_ = Texture::FromImage(white, {TextureFilter::Nearest, TextureWrap::Repeat, false});
  particle_ =
      Texture::FromImage(MakeSoftDiscImage(64), {TextureFilter::Linear, TextureWrap::Clamp, true});
  emptyVao_ = gl::VertexArray::Create();
  instanceBuffer_ = gl::Buffer::Create();
  world_.Init();
  overlay_.Init();
  overlayTriangles_.Init();
  return true;
}

void Renderer::BeginFrame(const FrameSettings& settings) {
  assert(!inFrame_ && "BeginFrame twice without EndFrame");
  meshes_.clear();
  world_.Clear();
  overlay_.Clear();
  overlayTriangles_.Clear();
  frame_ = settings;
  viewProj_ = frame_.projection * frame_.view;
  // The inverse view matrix holds the camera's axes in its first columns and its position in the
  // last. Normalising the axes removes any scale the view matrix carries.
  const Matrix4 cameraToWorld = glm::inverse(frame_.view);
  cameraPosition_ = Vector3(cameraToWorld[3]);
  cameraRight_ = glm::normalize(Vector3(cameraToWorld[0]));
  cameraUp_ = glm::normalize(Vector3(cameraToWorld[1]));
  // Needs frame_ to be set already and must run before shadowPlanes_ is taken from its result.
  ComputeLightMatrix();
  viewPlanes_ = PlanesOf(viewProj_);
  shadowPlanes_ = PlanesOf(lightViewProj_);
  culled_ = 0;
  inFrame_ = true;
}

void Renderer::ComputeLightMatrix() {
  Vector3 dir = math::Normalize(frame_.lightDirection);
  // A zero direction cannot be aimed along, so the light then shines straight down.
  if (dir == math::kZero) dir = {0, -1, 0};
  // lookAt breaks down when the up vector is parallel to the view direction. Within about 8° of
  // vertical (|y| > 0.99), z takes over as up.
  const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  const float e = std::max(frame_.shadowExtent, 0.01f);
  // The eye sits 3e back from the focus and the depth range is 6e, which puts the focus in the
  // middle. With an extent of 25 the eye is 75 m away and the map reaches 75 m to either side of
  // the focus along the light.
  const Matrix4 view = glm::lookAtLH(frame_.shadowFocus - dir * (3.0f * e), frame_.shadowFocus, up);
  Matrix4 proj = glm::orthoLH_NO(-e, e, -e, e, 0.0f, 6.0f * e);
  // Snap the map to whole texels in world space so shadow edges do not crawl as the focus
  // moves.
  const float half = 0.5f * static_cast<float>(shadowMapSize_);
  // Projects the world origin and measures where it falls in texels, then shifts the projection so
  // that it lands on a whole one. With a 1024 map, an x of 0.1 is 51.2 texels, so the shift is
  // -0.2 / 512. Adding it to the translation column works because an orthographic projection keeps
  // w at 1.
  const Vector4 origin = proj * view * Vector4(0, 0, 0, 1);
  const Vector2 texel{origin.x * half, origin.y * half};
  proj[3][0] += (std::round(texel.x) - texel.x) / half;
  proj[3][1] += (std::round(texel.y) - texel.y) / half;
  lightViewProj_ = proj * view;
}

void Renderer::DrawMesh(const GpuMesh& mesh, const Matrix4& model, const MaterialParams& material) {
  assert(inFrame_ && "DrawMesh outside BeginFrame/EndFrame");
  // In builds without asserts, a call outside a frame or with an empty mesh is ignored.
  if (!inFrame_ || !mesh) return;
  const Bounds world = mesh.LocalBounds().Transformed(model);
  const bool visible = Overlaps(viewPlanes_, world);
  // Tested separately from visibility: a mesh behind the camera can still throw a shadow into the
  // view, so it stays queued for the shadow pass even though it counts as culled.
  const bool caster = material.castShadows && frame_.shadowsEnabled &&
                      frame_.shadowStrength > 0.0f && Overlaps(shadowPlanes_, world);
  if (!visible) ++culled_;
  if (!visible && !caster) return;
  // In this left-handed world right × up points forward (x × y = z), so a larger depth means
  // farther from the camera.
  const Vector3 forward = glm::cross(cameraRight_, cameraUp_);
  const float depth = glm::dot(world.center - cameraPosition_, forward);
  // A negative determinant means an odd number of flipped axes: scale (-1, 1, 1) mirrors, while
  // (-1, -1, 1) is only a rotation and does not.
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
  const bool broad = std::max(world.extents.x, world.extents.z) > kBroadHalfSize;
  // Only the mesh's address is kept, while the matrix and material are copied. The top is 0 for
  // meshes that are not broad, so they tie on it in EndFrame's sort and can still be grouped by
  // mesh and texture.
  meshes_.push_back({&mesh, model, material, depth, broad ? world.max().y : 0.0f, visible, caster,
                     broad, mirrored});
}

void Renderer::EndFrame() {
  assert(inFrame_ && "EndFrame without BeginFrame");
  if (!inFrame_) return;
  inFrame_ = false;
  stats_ = {};
  stats_.culled = std::exchange(culled_, 0);
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

  const bool shadows = frame_.shadowsEnabled && frame_.shadowStrength > 0.0f;
  SortQueued(shadows);
  const FrameRuns runs = UploadInstances();
  if (shadows) DrawShadowPass(runs.casters.first, runs.casters.count);
  const SceneTarget scene = BindSceneTarget(static_cast<GLuint>(target));
  const MeshProgram& meshProgram = MeshProgramForFrame();
  SetMeshFrameUniforms(meshProgram, shadows);
  DrawScene(meshProgram, runs, scene.height);
  if (scene.scaled) ResolveSceneTarget(scene, static_cast<GLuint>(target));
  DrawOverlay();
  ResetState();

  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    log::Error("render: GL error 0x{0:x} in frame", error);
  }
  meshes_.clear();
  world_.Clear();
  overlay_.Clear();
  overlayTriangles_.Clear();
}

void Renderer::SortQueued(bool shadows) {
  opaqueOrder_.clear();
  blendedOrder_.clear();
  casterOrder_.clear();
  for (uint32_t i = 0; i < meshes_.size(); ++i) {
    if (shadows && meshes_[i].caster) casterOrder_.push_back(i);
    if (!meshes_[i].visible) continue;
    (meshes_[i].material.color.a < 0.999f ? blendedOrder_ : opaqueOrder_).push_back(i);
  }
  // Opaque meshes and shadow casters are grouped by what a draw shares (mesh, texture,
  // winding), keeping submission order inside a group; blended ones go back to front and
  // share a draw only with identical neighbours. Broad opaque meshes (ground, paths, hills)
  // come after the rest, highest top first: seen from above, what stands on them is drawn
  // first and the depth test drops their hidden pixels before they are shaded.
  auto byState = [this](uint32_t a, uint32_t b) {
    const MeshItem& x = meshes_[a];
    const MeshItem& y = meshes_[b];
    if (x.broad != y.broad) return y.broad;
    if (x.top != y.top) return x.top > y.top;
    const GLuint xv = x.mesh->VertexArray(), yv = y.mesh->VertexArray();
    if (xv != yv) return xv < yv;
    const GLuint xt = TextureId(x.material.texture), yt = TextureId(y.material.texture);
    if (xt != yt) return xt < yt;
    return x.mirrored < y.mirrored;
  };
  std::stable_sort(opaqueOrder_.begin(), opaqueOrder_.end(), byState);
  std::stable_sort(casterOrder_.begin(), casterOrder_.end(), [this](uint32_t a, uint32_t b) {
    const MeshItem& x = meshes_[a];
    const MeshItem& y = meshes_[b];
    const GLuint xv = x.mesh->VertexArray(), yv = y.mesh->VertexArray();
    if (xv != yv) return xv < yv;
    return x.mirrored < y.mirrored;
  });
  std::stable_sort(blendedOrder_.begin(), blendedOrder_.end(), [this](uint32_t a, uint32_t b) {
    return meshes_[a].viewDepth > meshes_[b].viewDepth;
  });
}

Renderer::FrameRuns Renderer::UploadInstances() {
  instances_.clear();
  runs_.clear();
  FrameRuns runs;
  runs.casters.first = BuildRuns(casterOrder_, true, runs.casters.count);
  runs.opaque.first = BuildRuns(opaqueOrder_, false, runs.opaque.count);
  runs.blended.first = BuildRuns(blendedOrder_, false, runs.blended.count);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  // A fresh store each frame: the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
               instances_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return runs;
}

Renderer::SceneTarget Renderer::BindSceneTarget(GLuint target) {
  // The 3D scene goes into a smaller target when scaled, and is scaled up before the overlay.
  const float scale = math::Clamp(frame_.renderScale, 0.25f, 1.0f);
  SceneTarget scene{frame_.viewportWidth, frame_.viewportHeight, false};
  if (scale < 1.0f) {
    scene.width = std::max(1, static_cast<int>(std::lround(frame_.viewportWidth * scale)));
    scene.height = std::max(1, static_cast<int>(std::lround(frame_.viewportHeight * scale)));
    scene.scaled = EnsureSceneTarget(scene.width, scene.height);
    if (!scene.scaled) scene = {frame_.viewportWidth, frame_.viewportHeight, false};
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scene.scaled ? sceneFramebuffer_.Id() : target);
  glViewport(0, 0, scene.width, scene.height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(frame_.skyBottom.r, frame_.skyBottom.g, frame_.skyBottom.b, 1.0f);
  ClearDepth(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return scene;
}

void Renderer::SetMeshFrameUniforms(const MeshProgram& meshProgram, bool shadows) {
  const MeshUniforms& mesh = meshProgram.uniforms;
  glUseProgram(meshProgram.program.Id());
  glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniformMatrix4fv(mesh.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  glUniform1i(mesh.texture, kTextureUnit);
  glUniform1i(mesh.shadowMap, kShadowUnit);
  glUniform1i(mesh.shadowsOn, shadows ? 1 : 0);
  const float texel = 1.0f / static_cast<float>(shadowMapSize_);
  glUniform2f(mesh.shadowTexel, texel, texel);
  glUniform1f(mesh.normalBias, 3.0f * frame_.shadowExtent * texel);
  const Vector3 toLight = -math::Normalize(frame_.lightDirection);
  glUniform3f(mesh.toLight, toLight.x, toLight.y, toLight.z);
  SetColor3(mesh.lightColor, frame_.lightColor);
  SetColor3(mesh.ambientSky, frame_.ambientSky);
  SetColor3(mesh.ambientGround, frame_.ambientGround);
  glUniform1f(mesh.shadowStrength, math::Clamp01(frame_.shadowStrength));
  glUniform3f(mesh.cameraPos, cameraPosition_.x, cameraPosition_.y, cameraPosition_.z);
  SetColor3(mesh.fogColor, frame_.fogColor);
  glUniform2f(mesh.fog, frame_.fogStart, frame_.fogEnd);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.Id());
}

void Renderer::DrawScene(const MeshProgram& meshProgram, const FrameRuns& runs, int sceneHeight) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  DrawMeshes(runs.opaque.first, runs.opaque.count);
  // The sky fills only what the opaque meshes left: it sits on the far plane behind them.
  DrawSky(sceneHeight);
  glUseProgram(meshProgram.program.Id());
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawMeshes(runs.blended.first, runs.blended.count);
  glFrontFace(GL_CCW);

  glDisable(GL_CULL_FACE);
  DrawSprites(world_, viewProj_, true);
}

void Renderer::ResolveSceneTarget(const SceneTarget& scene, GLuint target) {
  if (drawUpscale_) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, frame_.viewportWidth, frame_.viewportHeight);
    DrawUpscale();
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer_.Id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, frame_.viewportWidth,
                    frame_.viewportHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, frame_.viewportWidth, frame_.viewportHeight);
  ++stats_.drawCalls;
}

void Renderer::DrawUpscale() {
  // Every pixel of the target is replaced: no depth test, no blending.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(upscaleProgram_.Id());
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, sceneTexture_.Id());
  glBindVertexArray(emptyVao_.Id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Unbound, so that the next frame's 3D pass into this texture samples nothing from it.
  glBindTexture(GL_TEXTURE_2D, 0);
  ++stats_.drawCalls;
}

void Renderer::DrawOverlay() {
  const Matrix4 overlayProj = glm::ortho(0.0f, static_cast<float>(frame_.viewportWidth), 0.0f,
                                         static_cast<float>(frame_.viewportHeight), -1.0f, 1.0f);
  DrawSprites(overlay_, overlayProj, false);
  if (overlayTriangles_.Empty()) return;
  SetSpriteUniforms(overlayProj);
  glUseProgram(spriteProgramIds_[static_cast<size_t>(SpriteShape::Plain)]);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  stats_.drawCalls += overlayTriangles_.Draw();
}

void Renderer::ResetState() {
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

uint32_t Renderer::BuildRuns(const std::vector<uint32_t>& order, bool depthOnly, uint32_t& count) {
  const auto first = static_cast<uint32_t>(runs_.size());
  for (uint32_t index : order) {
    const MeshItem& item = meshes_[index];
    const MaterialParams& m = item.material;
    // Looks only at runs added by this call, so the first item never joins the last run of the
    // previous list.
    const MeshItem* last = runs_.size() > first ? runs_.back().item : nullptr;
    // Only neighbours are compared, so the order decides the draw count: meshes A, A, B, A make
    // three runs, while A, A, A, B make two. Colour, uv transform and flags travel with each
    // instance and do not split a run.
    const bool joins = last && last->mesh == item.mesh && last->mirrored == item.mirrored &&
                       (depthOnly || (last->broad == item.broad && last->top == item.top &&
                                      TextureId(last->material.texture) == TextureId(m.texture)));
    if (joins) {
      ++runs_.back().count;
    } else {
      runs_.push_back({static_cast<uint32_t>(instances_.size()), 1, &item});
    }
    instances_.push_back(
        {item.model, Vector4(m.color.r, m.color.g, m.color.b, m.color.a),
         Vector4(m.textureScale, m.textureOffset),
         Vector4(m.unlit ? 1 : 0, m.receiveShadows ? 1 : 0, m.texture ? 1 : 0, 0)});
  }
  count = static_cast<uint32_t>(runs_.size()) - first;
  return first;
}

void Renderer::BindInstances(uint32_t first) {
  constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
  // Offsets the attribute pointers instead of passing a base instance to the draw, which OpenGL ES
  // 3 lacks. An Instance is seven Vector4, 112 bytes, so first = 3 starts at byte 336, and its
  // colour (i = 4) at 400. The mesh's vertex array must already be bound, because it records these
  // pointers.
  const size_t base = first * sizeof(Instance);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  for (GLuint i = 0; i < 7; ++i) {
    const GLuint location = kInstanceModel + i;
    glEnableVertexAttribArray(location);
    glVertexAttribDivisor(location, 1);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + i * sizeof(Vector4)));
  }
}

bool Renderer::EnsureSceneTarget(int width, int height) {
  if (sceneFramebuffer_ && width == sceneWidth_ && height == sceneHeight_) return true;
  if (!sceneFramebuffer_) {
    sceneFramebuffer_ = gl::Framebuffer::Create();
    sceneDepth_ = gl::Renderbuffer::Create();
    if (drawUpscale_) {
      sceneTexture_ = gl::TextureName::Create();
    } else {
      sceneColor_ = gl::Renderbuffer::Create();
    }
  }
  if (drawUpscale_) {
    glBindTexture(GL_TEXTURE_2D, sceneTexture_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_.Id());
  if (drawUpscale_) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_.Id(),
                           0);
  } else {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              sceneColor_.Id());
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            sceneDepth_.Id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::Error("render: the scaled scene target {0}x{1} is incomplete; drawing at full size", width,
               height);
    sceneFramebuffer_.Reset();
    sceneWidth_ = sceneHeight_ = 0;
    return false;
  }
  sceneWidth_ = width;
  sceneHeight_ = height;
  return true;
}

void Renderer::DrawShadowPass(uint32_t first, uint32_t count) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.Id());
  glViewport(0, 0, shadowMapSize_, shadowMapSize_);
  glDepthMask(GL_TRUE);
  ClearDepth(1.0f);
  // Runs even with no casters, which leaves the map at the far depth and so without shadows from
  // an earlier frame.
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, by more on surfaces steep to it, so that lit
  // faces do not shadow themselves through depth rounding.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depthProgram_.Id());
  glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  // Only the surface nearest the light counts: a closed mesh's faces turned away from the
  // light lie behind its other faces and are skipped. Open meshes (planes) draw both sides.
  glCullFace(GL_BACK);
  for (uint32_t r = first; r < first + count; ++r) {
    const Run& run = runs_[r];
    if (run.item->mesh->Closed()) {
      glEnable(GL_CULL_FACE);
      glFrontFace(FrontFace(*run.item));
    } else {
      glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(run.item->mesh->VertexArray());
    BindInstances(run.first);
    glDrawElementsInstanced(GL_TRIANGLES, run.item->mesh->IndexCount(), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(run.count));
    stats_.shadowCasters += static_cast<int>(run.count);
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void Renderer::DrawSky(int height) {
  glEnable(GL_DEPTH_TEST);
  // The sky's depth equals the cleared value of 1, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(skyProgram_.Id());
  SetColor3(skyTop_, frame_.skyTop);
  SetColor3(skyBottom_, frame_.skyBottom);
  glUniform1f(skyHeight_, static_cast<float>(std::max(height, 1)));
  glBindVertexArray(emptyVao_.Id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  // Puts back the depth test and culling that the blended meshes drawn next depend on; EndFrame
  // sets blending itself.
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
}

void Renderer::DrawMeshes(uint32_t first, uint32_t count) {
  // These remember what this call has set, to skip repeated GL calls. They start afresh each time
  // because other passes change the same state in between; 0 is neither winding, so the first run
  // sets it.
  GLuint boundTexture = 0;
  GLenum frontFace = 0;
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  for (uint32_t r = first; r < first + count; ++r) {
    const Run& run = runs_[r];
    const MeshItem& item = *run.item;
    const GLenum face = FrontFace(item);
    if (face != frontFace) {
      frontFace = face;
      glFrontFace(face);
    }
    const GLuint texture = TextureId(item.material.texture);
    if (texture != boundTexture) {
      boundTexture = texture;
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(item.mesh->VertexArray());
    BindInstances(run.first);
    glDrawElementsInstanced(GL_TRIANGLES, item.mesh->IndexCount(), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(run.count));
    stats_.meshes += static_cast<int>(run.count);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(run.count) * (item.mesh->IndexCount() / 3);
  }
}

void Renderer::DrawTriangles2D(std::span<const SpriteVertex> vertices,
                               std::span<const uint32_t> indices, const Texture* texture,
                               const Rect& clip) {
  // The corner is truncated and the size rounded to the nearest pixel, for non-negative values: x
  // 5.9 becomes 5, width 10.6 becomes 11.
  const int box[4] = {static_cast<int>(clip.x), static_cast<int>(clip.y),
                      static_cast<int>(clip.width + 0.5f), static_cast<int>(clip.height + 0.5f)};
  overlayTriangles_.Add(TextureId(texture), vertices, indices, box);
}

void Renderer::DrawSprites(SpriteBatch& batch, const Matrix4& viewProj, bool world) {
  if (batch.Empty()) return;
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (world) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  SetSpriteUniforms(viewProj);
  stats_.spriteQuads += batch.QuadCount();
  stats_.drawCalls += batch.Draw(spriteProgramIds_);
}

void Renderer::SetSpriteUniforms(const Matrix4& viewProj) {
  for (const SpriteProgram& sprite : spritePrograms_) {
    glUseProgram(sprite.program.Id());
    glUniformMatrix4fv(sprite.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(sprite.texture, kTextureUnit);
  }
}

}  // namespace engine
