/*
 * Turns a World's enabled mesh renderers, particle systems and lines into draw calls. Components
 * sit in three lists and each remembers its own slot, so registration and removal take constant
 * time. A frame derives its settings from the camera and light, begins, submits the lists in a
 * fixed order, runs the overlay pass and ends. Primitive meshes are uploaded at construction,
 * model meshes on first draw and again when the model's version changes.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/asset_store.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_context.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

// Stands out as magenta wherever a mesh name or a material's texture cannot be resolved.
const Color kMissing{1.0f, 0.0f, 1.0f, 1.0f};
// Overlay passes draw on a slightly larger shell so they pass the depth test over the mesh.
constexpr float kOverlayShell = 1.02f;

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Ids that share an index but differ in generation get different keys, so a model that reuses an
// index never picks up GPU meshes cached for an earlier one.
uint64_t Key(ObjectId id) {
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// Where the view meets the ground plane (y = 0), or a point ahead when it looks up.
constexpr float kMinShadowExtent = 8.0f;

Vector3 ShadowFocus(const Vector3& position, const Vector3& forward, float distance) {
  if (forward.y < -0.05f) {
    // The ray reaches y = 0 at t = -y / forward.y: from height 10 with forward.y = -0.5, t is 20.
    // The cap keeps a nearly level view from throwing the focus far away. An eye below the plane
    // gives a negative t and falls through to the point ahead.
    const float t = std::min(-position.y / forward.y, 4.0f * distance);
    if (t > 0.0f) return position + forward * t;
  }
  return position + forward * distance;
}

// Half size of the shadow box around `focus` that covers the ground the camera sees: the
// farthest point where a corner ray of the view meets the focus's height (rays that miss it
// count at `limit`), at most `limit` and at least a few metres.
float FittedShadowExtent(const Matrix4& viewProj, const Vector3& eye, const Vector3& focus,
                         float limit) {
  const Matrix4 toWorld = glm::inverse(viewProj);
  float extent = 0.0f;
  for (const Vector2 corner : {Vector2{-1, -1}, Vector2{1, -1}, Vector2{-1, 1}, Vector2{1, 1}}) {
    // Dividing by w brings the corner's point back to world space. Only its direction from the eye
    // is used, so its exact depth does not matter.
    const Vector4 far = toWorld * Vector4(corner.x, corner.y, 1.0f, 1.0f);
    const Vector3 dir = math::Normalize(Vector3(far) / far.w - eye);
    float reach = limit;
    // A level or rising ray never comes down to the focus's height, and dividing by a dir.y near
    // zero would blow up, so such a ray keeps `limit`.
    if (dir.y < -1e-3f) {
      const Vector3 hit = eye + dir * ((focus.y - eye.y) / dir.y);
      reach = std::hypot(hit.x - focus.x, hit.z - focus.z);
    }
    extent = std::max(extent, reach);
  }
  // The lower bound is itself capped by `limit`, or a small limit would give an inverted range.
  // With limit 25 a reach of 3 becomes 8 and one of 40 becomes 25; with limit 5 the result is 5.
  return math::Clamp(extent, std::min(kMinShadowExtent, limit), limit);
}

}  // namespace

// A second call returns the system already there and ignores the new context and options. Null
// means the renderer could not be created, and then no system is added to the World.
RenderSystem* RenderSystem::Install(World& world, GraphicsContext& context,
                                    const RendererOptions& options) {
  if (RenderSystem* existing = Find(world)) return existing;
  std::unique_ptr<Renderer> renderer = Renderer::Create(options);
  if (!renderer) return nullptr;
  AssetStore& assets = AssetStore::Of(world);
  auto* system = world.AddSystem(
      std::unique_ptr<RenderSystem>(new RenderSystem(world, context, assets, std::move(renderer))));
  system->RegisterEnabled();
  return system;
}

RenderSystem* RenderSystem::Find(const World& world) {
  return world.GetSystem<RenderSystem>();
}

RenderSystem::RenderSystem(World& world, GraphicsContext& context, AssetStore& assets,
                           std::unique_ptr<Renderer> renderer)
    : world_(world),
      context_(context),
      assets_(assets),
      renderer_(std::move(renderer)),
      textures_([&assets] { return assets.root(); }) {
  // The array is indexed by the enum's value, and drawing looks shapes up the same way. A new
  // PrimitiveShape has to be listed here too, or its slot stays without an uploaded mesh.
  for (PrimitiveShape shape :
       {PrimitiveShape::Box, PrimitiveShape::Plane, PrimitiveShape::Cylinder, PrimitiveShape::Cone,
        PrimitiveShape::Sphere, PrimitiveShape::RoundedBox}) {
    primitives_[static_cast<size_t>(shape)] = GpuMesh::Upload(PrimitiveMesh(shape));
  }
}

RenderSystem::~RenderSystem() = default;

// Components enabled before the system existed.
void RenderSystem::RegisterEnabled() {
  world_.ForEachObject(
      [this](GameObject& go) {
        for (const auto& c : go.components()) {
          if (!c->isActiveAndEnabled()) continue;
          // A component that already holds a slot is left alone by AddTo, so meeting it here does
          // not list it twice.
          if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) Register(*r);
          if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) Register(*p);
          if (auto* l = dynamic_cast<LineRenderer*>(c.get())) Register(*l);
        }
      },
      false);
}

// ---------------------------------------------------------------------------------------------
// Registration: each item knows its index, so removal is a swap with the last.

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T& item) {
  // A slot of 0 or more means the item is already listed; a second entry would be left dangling
  // after removal.
  if (item.renderSlot_ >= 0) return;
  item.renderSlot_ = static_cast<int>(list.size());
  list.push_back(&item);
}

template <class T>
void RenderSystem::RemoveFrom(std::vector<T*>& list, T& item) {
  const int slot = item.renderSlot_;
  if (slot < 0) return;
  assert(static_cast<size_t>(slot) < list.size() && list[static_cast<size_t>(slot)] == &item);
  // Removing slot 1 from [A, B, C] moves C there and leaves [A, C]. List order, and with it
  // submission order, therefore changes on removal.
  T* last = list.back();
  list[static_cast<size_t>(slot)] = last;
  last->renderSlot_ = slot;
  list.pop_back();
  // Has to come last: when the item is itself the last entry, the swap above has just written its
  // old slot back.
  item.renderSlot_ = -1;
}

void RenderSystem::Register(MeshRenderer& r) {
  AddTo(meshRenderers_, r);
}
void RenderSystem::Unregister(MeshRenderer& r) {
  RemoveFrom(meshRenderers_, r);
}
void RenderSystem::Register(ParticleSystem& p) {
  AddTo(particleSystems_, p);
}
void RenderSystem::Unregister(ParticleSystem& p) {
  RemoveFrom(particleSystems_, p);
}
void RenderSystem::Register(LineRenderer& l) {
  AddTo(lineRenderers_, l);
}
void RenderSystem::Unregister(LineRenderer& l) {
  RemoveFrom(lineRenderers_, l);
}

// ---------------------------------------------------------------------------------------------
// Frame

const FrameStats& RenderSystem::stats() const {
  return renderer_->Stats();
}

void RenderSystem::Render() {
  if (!drawingFrames_) return;
  DrawFrame();
  context_.Present();
  // Warming up waits until the first picture has been presented, so it does not delay that
  // picture. The flag is cleared first, so this runs once per request.
  if (warmUpPending_) {
    warmUpPending_ = false;
    WarmUp();
  }
}

// Draws a small throwaway scene that touches the different kinds of draw (lit, unlit, blended,
// billboard, line, 3D and 2D rectangles), so that work done on first use happens here and not in
// the middle of play. The result is not presented from here.
void RenderSystem::WarmUp() {
  bool hasCamera = false;
  // Only the viewport size, render scale and other general settings are kept; the view, light and
  // shadow values are replaced below, so `hasCamera` goes unread.
  FrameSettings s = MakeFrameSettings(hasCamera);
  // A camera 6 m behind the origin looking at it, the sun from above, shadows on.
  const float aspect = static_cast<float>(s.viewportWidth) / static_cast<float>(s.viewportHeight);
  s.view = MakeViewMatrix({0, 2, -6}, math::LookRotation(Vector3{0, -2, 6}));
  s.projection = MakePerspective(60.0f, aspect, 0.3f, 100.0f);
  s.lightDirection = math::Normalize(Vector3{0.3f, -1, 0.4f});
  s.lightColor = {1, 1, 1};
  s.shadowsEnabled = true;
  s.shadowFocus = {0, 0, 0};
  s.shadowExtent = 10;
  s.fogEnabled = false;  // the fog program is built when a frame first asks for fog
  // Sampled like a content picture: repeated, mipmapped.
  const Texture texture = Texture::FromImage(PixelImage(4, 4, {200, 180, 160, 255}));
  // Sampled like a glyph atlas: one channel, clamped, no mipmaps (world-space text).
  const uint8_t coverage[16] = {0, 64, 128, 255, 0, 64, 128, 255, 0, 64, 128, 255, 0, 64, 128, 255};
  const Texture mask = Texture::FromAlpha(
      4, 4, coverage,
      {.filter = TextureFilter::Linear, .wrap = TextureWrap::Clamp, .mipmaps = false});
  const GpuMesh& box = primitives_[static_cast<size_t>(PrimitiveShape::Box)];
  const GpuMesh& plane = primitives_[static_cast<size_t>(PrimitiveShape::Plane)];
  const Billboard puff{{0, 1, 0}, 0.2f, {1, 1, 1, 0.8f}};
  const Vector3 path[] = {{-1, 0.05f, 0}, {1, 0.05f, 0}};
  // `texture` and `mask` are locals of this function and outlive EndFrame, which the draws need
  // because they hold plain pointers to them.
  renderer_->BeginFrame(s);
  renderer_->DrawMesh(plane, glm::scale(Matrix4(1), Vector3{4, 1, 4}), {.color = {1, 1, 1, 1}});
  renderer_->DrawMesh(box, glm::translate(Matrix4(1), Vector3{0, 0.5f, 0}),
                      {.color = {1, 1, 1, 1}, .texture = &texture});
  renderer_->DrawMesh(box, glm::translate(Matrix4(1), Vector3{1, 0.5f, 0}),
                      {.color = {1, 1, 1, 1}, .unlit = true, .castShadows = false});
  // Alpha below 1 sends this box down the blended path, which the opaque boxes do not reach.
  renderer_->DrawMesh(box, glm::translate(Matrix4(1), Vector3{-1, 0.5f, 0}),
                      {.color = {1, 1, 1, 0.5f}});
  renderer_->DrawBillboards(std::span(&puff, 1), &texture);
  renderer_->DrawBillboards(std::span(&puff, 1));
  renderer_->DrawLine(path, {.width = 0.2f,
                             .color = {1, 1, 1, 1},
                             .texture = &texture,
                             .textureMode = LineTextureMode::Tile});
  renderer_->DrawRect3D(glm::translate(Matrix4(1), Vector3{0, 2, 0}), {0, 0, 1, 1}, {1, 1, 1, 1});
  renderer_->DrawRect3D(glm::translate(Matrix4(1), Vector3{1, 2, 0}), {0, 0, 1, 1}, {1, 1, 1, 1},
                        &mask);
  renderer_->DrawRect2D({0, 0, 4, 4}, {1, 1, 1, 1}, &texture);
  renderer_->DrawRoundedRect2D({4, 0, 4, 4}, {.radius = 1, .color = {1, 1, 1, 1}});
  renderer_->DrawImage2D({8, 0, 4, 4}, {1, 1, 1, 1}, nullptr,
                         {.method = FillMethod::Radial360, .amount = 0.5f});
  renderer_->EndFrame();
}

void RenderSystem::DrawFrame() {
  SubmitFrame();
  renderer_->EndFrame();
}

// Draws a fresh frame even when Render is switched off by `drawingFrames_`. It neither presents
// the frame nor starts a pending warm-up.
bool RenderSystem::Screenshot(const std::string& path) {
  DrawFrame();
  return context_.SavePng(path);
}

FrameSettings RenderSystem::MakeFrameSettings(bool& hasCamera) const {
  FrameSettings s;
  // A window without area would give a zero height, and the aspect ratio divides by it.
  s.viewportWidth = std::max(context_.Width(), 1);
  s.viewportHeight = std::max(context_.Height(), 1);
  // A positive `renderScale_` is an explicit choice; zero or less picks a default from the
  // viewport size.
  s.renderScale =
      renderScale_ > 0 ? renderScale_ : DefaultRenderScale(s.viewportWidth, s.viewportHeight);
  const Camera* camera = Camera::Rendering(world_);
  hasCamera = camera != nullptr;
  float shadowDistance = 25.0f;
  if (const Light* light = Light::Active(world_)) {
    s.lightDirection = light->direction();
    // Intensity is folded into the colour here: (1, 0.96, 0.86) at 0.75 becomes (0.75, 0.72,
    // 0.645).
    s.lightColor = Multiply(light->color, {light->intensity, light->intensity, light->intensity});
    s.ambientSky = light->ambientSky;
    s.ambientGround = light->ambientGround;
    s.shadowsEnabled = light->shadows;
    s.shadowStrength = light->shadowStrength;
    shadowDistance = std::max(light->shadowDistance, 1.0f);
  } else {
    // Without a light the sun adds nothing, and the ambient colours stay at the FrameSettings
    // defaults.
    s.lightColor = {0, 0, 0};
    s.shadowsEnabled = false;
  }
  s.shadowExtent = shadowDistance;
  // Settings without a camera still serve to begin a frame and run the overlay pass; SubmitFrame
  // skips the scene then.
  if (!camera) return s;

  const Transform& t = camera->transform();
  const float aspect = static_cast<float>(s.viewportWidth) / static_cast<float>(s.viewportHeight);
  // The projection needs 0 < near < far. A near of 0 becomes 0.001, and a far plane at or before
  // the near one is pushed 1 % past it: near 0.3 with far 0.1 gives 0.303.
  const float nearPlane = std::max(camera->nearClip, 1e-3f);
  s.view = MakeViewMatrix(t.position(), t.rotation());
  s.projection = MakePerspective(camera->EffectiveFieldOfView(aspect), aspect, nearPlane,
                                 std::max(camera->farClip, nearPlane * 1.01f));
  s.skyTop = camera->skyTop;
  s.skyBottom = camera->skyBottom;
  s.fogEnabled = camera->fogEnabled;
  // Fog shares the sky's lower colour, so distant meshes fade into the horizon instead of standing
  // out against it.
  s.fogColor = camera->skyBottom;
  s.fogStart = camera->fogStart;
  s.fogEnd = camera->fogEnd;
  s.shadowFocus = ShadowFocus(t.position(), t.forward(), shadowDistance);
  // Fitting needs the view, projection and focus set above; it replaces the plain distance with
  // the ground the camera really covers, never more than `shadowDistance`.
  s.shadowExtent =
      FittedShadowExtent(s.projection * s.view, t.position(), s.shadowFocus, shadowDistance);
  return s;
}

void RenderSystem::SubmitFrame() {
  context_.BindTarget();
  bool hasCamera = false;
  const FrameSettings settings = MakeFrameSettings(hasCamera);
  renderer_->BeginFrame(settings);
  if (hasCamera) {
    // Nothing called from these loops may register or unregister a component, as that would change
    // the vector being walked.
    for (const MeshRenderer* r : meshRenderers_)
      SubmitMeshRenderer(*r);
    for (const ParticleSystem* p : particleSystems_)
      SubmitParticles(*p);
    for (const LineRenderer* l : lineRenderers_)
      SubmitLine(*l);
  }
  // Runs with or without a camera, so an interface still shows in a World that has none;
  // `settings.view` is then just the default.
  if (overlayPass_) {
    overlayPass_(*renderer_, settings.viewportWidth, settings.viewportHeight, settings.view);
  }
}

MaterialParams RenderSystem::Params(const Material* material, const Color& tint, bool castShadows,
                                    bool receiveShadows) {
  MaterialParams p;
  p.castShadows = castShadows;
  p.receiveShadows = receiveShadows;
  // With no material the texture stays null, which samples white, so the tint alone is the colour.
  if (!material) {
    p.color = tint;
    return p;
  }
  p.color = Multiply(material->color, tint);
  p.textureOffset = material->textureOffset;
  p.textureScale = material->textureScale;
  p.unlit = material->unlit;
  const TextureLibrary::Lookup texture = textures_.Find(material->texture, material->Name());
  // Replaces the whole product, tint and alpha included, so a missing picture shows opaque even on
  // a see-through material.
  if (texture.missing) p.color = kMissing;
  p.texture = texture.texture;
  return p;
}

const RenderSystem::ModelGpu& RenderSystem::GpuFor(const Model& model) {
  const std::vector<ModelMesh>& meshes = model.meshes();  // builds first, which sets version()
  ModelGpu& gpu = models_[Key(model.Id())];
  if (gpu.version != model.version() || gpu.meshes.size() != meshes.size()) {
    gpu.meshes.clear();
    // An empty mesh still takes an entry, because SubmitMeshRenderer pairs gpu.meshes[i] with the
    // material of model.meshes()[i].
    for (const ModelMesh& m : meshes)
      gpu.meshes.push_back(m.mesh.positions.empty() ? GpuMesh() : GpuMesh::Upload(m.mesh));
    gpu.version = model.version();
  }
  return gpu;
}

void RenderSystem::SubmitMeshRenderer(const MeshRenderer& r) {
  const MeshRenderer::MeshSource source = r.meshSource();
  const Matrix4& model = r.transform().localToWorldMatrix();
  const MaterialParams base = Params(r.drawnMaterial(), r.color, r.castShadows, r.receiveShadows);

  // Whichever of these two is set records what was drawn, so the overlay passes below can repeat
  // the same geometry.
  const ModelGpu* gpu = nullptr;
  const GpuMesh* single = nullptr;
  if (source.primitive) {
    single = &primitives_[static_cast<size_t>(*source.primitive)];
    renderer_->DrawMesh(*single, model, base);
  } else if (source.model) {
    gpu = &GpuFor(*source.model);
    const std::vector<ModelMesh>& parts = source.model->meshes();
    for (size_t i = 0; i < gpu->meshes.size(); ++i) {
      // A part's own material replaces the renderer's but is still tinted by `r.color`; parts
      // without one share `base`.
      const Material* own = parts[i].material.Get();
      renderer_->DrawMesh(gpu->meshes[i], model,
                          own ? Params(own, r.color, r.castShadows, r.receiveShadows) : base);
    }
  } else {
    MaterialParams missing;
    missing.color = kMissing;
    missing.unlit = true;
    renderer_->DrawMesh(primitives_[static_cast<size_t>(PrimitiveShape::Box)], model, missing);
    // Leaving here also skips the overlays, as there is no real mesh to lay them over.
    return;
  }

  if (r.overlayMaterials.empty()) return;
  const Vector3 center = r.localBounds().center;
  // Scales about the mesh's centre, not its origin. A mesh from y = 0 to 1 grows to -0.01..1.01;
  // scaled about the origin it would span 0..1.02, and its bottom would stay level with the mesh
  // and fail to stand clear of it.
  const Matrix4 shell = model * glm::translate(Matrix4(1.0f), center) *
                        glm::scale(Matrix4(1.0f), Vector3(kOverlayShell)) *
                        glm::translate(Matrix4(1.0f), -center);
  for (const Ref<Material>& overlay : r.overlayMaterials) {
    const Material* m = overlay.Get();
    if (!m) continue;
    const MaterialParams params = Params(m, Color{1, 1, 1, 1}, false, false);
    if (single) renderer_->DrawMesh(*single, shell, params);
    if (gpu)
      for (const GpuMesh& mesh : gpu->meshes)
        renderer_->DrawMesh(mesh, shell, params);
  }
}

void RenderSystem::SubmitParticles(const ParticleSystem& p) {
  const std::vector<ParticleSystem::Particle>& particles = p.particles();
  if (particles.empty()) return;
  // The buffer is shared by all particle systems and keeps its capacity between calls. The next
  // system overwrites it, so DrawBillboards must have finished with the data or copied it when it
  // returns.
  billboards_.resize(particles.size());
  for (size_t i = 0; i < particles.size(); ++i) {
    const ParticleSystem::Particle& q = particles[i];
    // Age as a fraction of lifetime: 0.5 s of 2 s gives 0.25, so a size going from 0.4 to 0 is
    // drawn at 0.3. The clamp keeps a particle past its lifetime at the end values.
    const float t = std::clamp(q.age / q.lifetime, 0.0f, 1.0f);
    billboards_[i] = {p.WorldPosition(q), math::Lerp(p.startSize, p.endSize, t),
                      math::Lerp(p.startColor, p.endColor, t)};
  }
  // The `missing` flag is not consulted, so particles keep their own colours whatever the lookup
  // finds.
  const TextureLibrary::Lookup texture = textures_.Find(p.texture, p.gameObject().Name());
  renderer_->DrawBillboards(billboards_, texture.texture);
}

void RenderSystem::SubmitLine(const LineRenderer& l) {
  // One point has no direction to stretch a ribbon along.
  if (l.positions.size() < 2) return;
  // Reuses one buffer for every line, so its points are only good until the next call.
  l.WorldPositions(linePoints_);
  LineStyle style;
  style.width = l.width;
  style.textureMode = l.textureMode == LineRenderer::TextureMode::Tile ? LineTextureMode::Tile
                                                                       : LineTextureMode::Stretch;
  // Stands when there is no material; otherwise the product with the material's colour replaces
  // it.
  style.color = l.color;
  if (const Material* m = l.drawnMaterial()) {
    style.color = Multiply(m->color, l.color);
    style.textureOffset = m->textureOffset;
    style.textureScale = m->textureScale;
    const TextureLibrary::Lookup texture = textures_.Find(m->texture, m->Name());
    if (texture.missing) style.color = kMissing;
    style.texture = texture.texture;
  }
  renderer_->DrawLine(linePoints_, style);
}

}  // namespace engine
