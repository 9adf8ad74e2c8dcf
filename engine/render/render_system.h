#pragma once
// RenderSystem: the World's drawing module. Each frame's Render phase draws the registered
// mesh renderers, particle systems and line renderers from the rendering camera (the enabled
// Camera with the highest depth), lit by the first enabled Light, then runs the overlay pass
// (the UI) and presents. Components register while enabled (OnEnable/OnDisable), so nothing
// is searched per frame; the submission reuses its buffers and allocates nothing once every
// mesh, model and texture in view has been seen.
//
// Only this module touches GL. Headless runs install nothing: the components keep simulating
// their plain state and nothing is drawn.
//
//   auto context = engine::GraphicsContext::Create(options);
//   engine::RenderSystem* render = engine::RenderSystem::Install(world, *context);
//   render->SetOverlayPass([ui](engine::Renderer& r, int w, int h, const engine::Matrix4& view) {
//     ui->Draw(r, w, h, view);
//   });
//   world.Step(dt);  // Render() draws and presents
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/gpu_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_library.h"

namespace engine {

class AssetStore;
class GraphicsContext;
class LineRenderer;
class Material;
class MeshRenderer;
class Model;
class ParticleSystem;

class RenderSystem final : public WorldSystem {
 public:
  /// Draws on top of the 3D frame before it ends: the Renderer (queue overlay or world-space
  /// UI calls), the viewport size in pixels and the frame's view matrix (identity without a
  /// camera).
  using OverlayPass =
      std::function<void(Renderer& renderer, int width, int height, const Matrix4& view)>;

  /// Adds the render system to `world`, drawing into `context` (which must outlive the
  /// World's frames). Registers the components already enabled. Returns the existing system
  /// when one is installed, or nullptr (after the renderer's log line) when the renderer
  /// cannot be made. Call outside the World's system loops, with the context current.
  static RenderSystem* Install(World& world, GraphicsContext& context,
                               const RendererOptions& options = {});
  /// The world's render system, or nullptr (headless).
  static RenderSystem* Find(const World& world);

  ~RenderSystem() override;

  /// The frame phase: DrawFrame, then present.
  void Render() override;
  /// Draws the current state into the context's target (no present).
  void DrawFrame();
  /// The first half of DrawFrame: begins the renderer's frame and queues everything, the
  /// overlay pass included. Follow it with renderer().EndFrame().
  void SubmitFrame();
  /// Draws a hidden frame through every pass and program a scene uses (shadow map, opaque and
  /// blended meshes plain and textured, sky, billboards, lines, the overlay, the scaled scene
  /// target; fog's program is left to the first frame that asks for fog), so that a driver which
  /// compiles programs or their variants on first use does it now instead of in the first frame of
  /// a level. Nothing is presented: the next frame draws over it. A loading screen asks for it
  /// (RequestWarmUp).
  void WarmUp();
  /// Runs WarmUp once after this frame has been presented, so the frame shows first.
  void RequestWarmUp() { warmUpPending_ = true; }
  /// While off, the frame phase draws and presents nothing (Screenshot and DrawFrame still
  /// draw): a run that keeps only its last picture skips drawing the frames before it.
  void SetDrawingFrames(bool on) { drawingFrames_ = on; }
  /// Draws the current state and writes it as a PNG file; false after a log line on failure.
  /// Call between frames.
  bool Screenshot(const std::string& path);

  /// Draws the 3D scene at this share of the screen's size (0.25..1) with the UI at full size;
  /// 0 (the default) picks DefaultRenderScale for the screen.
  void SetRenderScale(float scale) { renderScale_ = scale; }

  /// Replaces the overlay pass; an empty function removes it.
  void SetOverlayPass(OverlayPass pass) { overlayPass_ = std::move(pass); }

  Renderer& renderer() { return *renderer_; }
  GraphicsContext& context() { return context_; }
  /// What the last frame drew.
  const FrameStats& stats() const;

  // Registration, called by the components while enabled.
  void Register(MeshRenderer& r);
  void Unregister(MeshRenderer& r);
  void Register(ParticleSystem& p);
  void Unregister(ParticleSystem& p);
  void Register(LineRenderer& l);
  void Unregister(LineRenderer& l);
  size_t meshRendererCount() const { return meshRenderers_.size(); }
  size_t particleSystemCount() const { return particleSystems_.size(); }
  size_t lineRendererCount() const { return lineRenderers_.size(); }

 private:
  struct ModelGpu {
    uint32_t version = 0;
    std::vector<GpuMesh> meshes;  // parallel to Model::meshes()
  };

  RenderSystem(World& world, GraphicsContext& context, AssetStore& assets,
               std::unique_ptr<Renderer> renderer);
  template <class T>
  static void AddTo(std::vector<T*>& list, T& item);
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T& item);
  void RegisterEnabled();

  FrameSettings MakeFrameSettings(bool& hasCamera) const;
  MaterialParams Params(const Material* material, const Color& tint, bool castShadows,
                        bool receiveShadows);
  const ModelGpu& GpuFor(const Model& model);
  void SubmitMeshRenderer(const MeshRenderer& r);
  void SubmitParticles(const ParticleSystem& p);
  void SubmitLine(const LineRenderer& l);

  World& world_;
  GraphicsContext& context_;
  AssetStore& assets_;
  std::unique_ptr<Renderer> renderer_;
  TextureLibrary textures_;
  std::array<GpuMesh, 6> primitives_;
  std::unordered_map<uint64_t, ModelGpu> models_;  // by model id (index, generation)
  OverlayPass overlayPass_;
  float renderScale_ = 0;
  bool warmUpPending_ = false;
  bool drawingFrames_ = true;

  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<ParticleSystem*> particleSystems_;
  std::vector<LineRenderer*> lineRenderers_;

  // Reused every frame.
  std::vector<Billboard> billboards_;
  std::vector<Vector3> linePoints_;
};

}  // namespace engine
