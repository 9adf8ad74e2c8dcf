#pragma once
// The frame renderer. Between BeginFrame and EndFrame, draw calls only queue work; EndFrame
// draws it all into the framebuffer bound at that moment, in this order: shadow map, sky
// gradient, opaque meshes, blended meshes (back to front), world sprites (billboards, lines,
// world-space UI, in call order), then the 2D overlay (in call order, later on top).
//
// Conventions: the world is y-up and left-handed (see camera_math.h). Overlay positions are
// pixels with the origin at the viewport's bottom-left and y upwards. World-space UI takes a
// model matrix that places the overlay's plane (x right, y up, z = 0; one unit per "pixel")
// in the world; it faces a camera looking along the plane's +z.
//
// Everything passed by pointer or reference (meshes, textures, fonts) is not owned and must
// stay alive until EndFrame returns. Use on the thread that owns the GraphicsContext.
#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_object.h"
#include "engine/render/material.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/texture.h"
#include "engine/render/triangle_batch.h"

namespace engine {

class Font;
class GpuMesh;

struct FrameSettings {
  Matrix4 view{1.0f};
  Matrix4 projection{1.0f};
  /// Pixels; the viewport always starts at (0, 0).
  int viewportWidth = 1280;
  int viewportHeight = 720;

  /// Direction the light travels (from the sun into the scene); normalised by the renderer.
  Vector3 lightDirection{0.35f, -0.8f, 0.5f};
  Color lightColor{0.72f, 0.69f, 0.62f};
  /// Hemisphere ambient: upward faces get `ambientSky`, downward faces `ambientGround`.
  Color ambientSky{0.52f, 0.56f, 0.64f};
  Color ambientGround{0.38f, 0.36f, 0.35f};

  /// Background gradient from the viewport's bottom edge to its top edge.
  Color skyTop{0.47f, 0.71f, 0.93f};
  Color skyBottom{0.86f, 0.93f, 0.98f};

  /// Linear distance fog from the camera: none before fogStart metres, full at fogEnd.
  bool fogEnabled = false;
  Color fogColor{0.86f, 0.93f, 0.98f};
  float fogStart = 60.0f;
  float fogEnd = 140.0f;

  /// One shadow map covers a cube of ±shadowExtent metres around shadowFocus (usually the
  /// player); meshes outside it are neither shadowed nor cast shadows.
  bool shadowsEnabled = true;
  Vector3 shadowFocus{0, 0, 0};
  float shadowExtent = 25.0f;
  /// 0: shadows invisible, 1: shadowed faces get ambient light only.
  float shadowStrength = 0.65f;

  /// Share of the viewport's width and height the 3D scene (sky, meshes, world sprites and
  /// world-space UI) is drawn at, 0.25..1; the result is scaled up into the target and the 2D
  /// overlay is drawn on top at full resolution.
  float renderScale = 1.0f;
};

/// The render scale that keeps the 3D scene at or under 1280 × 720 pixels (the frame budget is
/// measured there): 1 for screens up to that size, less for larger ones.
float DefaultRenderScale(int viewportWidth, int viewportHeight);

/// Screen or plane rectangle: (x, y) is the bottom-left corner, y upwards; pixels (overlay)
/// or plane units (world-space UI).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
/// Where a fill starts. Auto: left for horizontal, bottom for vertical and radial. Horizontal
/// takes Left or Right, vertical Bottom or Top, radial any side's midpoint.
enum class FillOrigin { Auto, Left, Right, Bottom, Top };

struct ImageFill {
  FillMethod method = FillMethod::None;
  /// 0..1 share of the image shown.
  float amount = 1.0f;
  FillOrigin origin = FillOrigin::Auto;
  /// Radial only: sweep direction.
  bool clockwise = true;
};

struct RoundedRectStyle {
  /// Corner radius in pixels, clamped to half the shorter side.
  float radius = 16.0f;
  Color color{};
  /// Drawn inside the edge; width 0 for none.
  Color borderColor{0, 0, 0, 1};
  float borderWidth = 0.0f;
  /// Optional picture inside the rounded shape (uv 0..1 over the rect).
  const Texture* texture = nullptr;
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  /// Pixels per em.
  float size = 32.0f;
  Color color{};
  /// Width in pixels, 0 for none; at most the font's padding × size / bakeSize.
  float outlineWidth = 0.0f;
  Color outlineColor{0, 0, 0, 1};
  TextAlign align = TextAlign::Left;
  /// Used only when text is placed in a rect.
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
};

/// One camera-facing square particle.
struct Billboard {
  Vector3 position;
  /// Edge length in metres.
  float size = 0.2f;
  Color color{};
};

enum class LineTextureMode {
  /// u runs 0..1 over the whole line.
  Stretch,
  /// u is the distance along the line in metres.
  Tile,
};

struct LineStyle {
  /// Metres.
  float width = 0.2f;
  Color color{};
  const Texture* texture = nullptr;
  Vector2 textureOffset{0, 0};
  Vector2 textureScale{1, 1};
  LineTextureMode textureMode = LineTextureMode::Stretch;
};

struct RendererOptions {
  /// Shadow map edge in texels. 1024 over a box fitted to the view (at most ±25 m) keeps a
  /// texel at or under the size of a pixel on a 720-wide phone screen at the view's focus.
  int shadowMapSize = 1024;
  /// The scaled 3D view reaches the target drawn as a textured triangle rather than by a
  /// scaling blit (the same bilinear picture); the default where blits are slow.
  bool drawUpscale = gl::ScaledBlitIsSlow();
};

/// What the last EndFrame drew.
struct FrameStats {
  /// Meshes drawn in the main pass; meshes outside the view (and, for shadow casters, outside
  /// the shadow box) are skipped and counted in `culled`.
  int meshes = 0;
  int culled = 0;
  int shadowCasters = 0;
  int triangles = 0;
  int spriteQuads = 0;
  int drawCalls = 0;
};

class Renderer {
 public:
  /// Builds shaders and GL resources. Needs a current GraphicsContext; logs "render: ..."
  /// and returns null when a shader fails. Destroy it before the context.
  static std::unique_ptr<Renderer> Create(const RendererOptions& options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Starts queuing a frame. Every other draw call is valid only between this and EndFrame.
  void BeginFrame(const FrameSettings& settings);
  /// Draws everything queued since BeginFrame into the bound framebuffer.
  void EndFrame();

  /// Queues a mesh with a model (local → world) matrix. Meshes whose bounds lie outside the
  /// view are not drawn (they may still cast shadows into it).
  void DrawMesh(const GpuMesh& mesh, const Matrix4& model, const MaterialParams& material);
  /// Camera-facing particles, blended, unlit; a null texture uses a soft round dot.
  void DrawBillboards(std::span<const Billboard> particles, const Texture* texture = nullptr);
  /// Camera-facing ribbon through two or more points (world, metres).
  void DrawLine(std::span<const Vector3> points, const LineStyle& style);

  // Overlay: pixels, origin bottom-left, y up.

  /// Colour × texture (white when null) over the rect; `uv` picks the texture's part.
  void DrawRect2D(const Rect& rect, Color color, const Texture* texture = nullptr,
                  const Rect& uv = {0, 0, 1, 1});
  /// A picture with an optional partial fill (horizontal, vertical or radial).
  void DrawImage2D(const Rect& rect, Color color, const Texture* texture, const ImageFill& fill);
  /// Panel with round corners and an optional border.
  void DrawRoundedRect2D(const Rect& rect, const RoundedRectStyle& style);
  /// Text whose first baseline starts at `baseline` (left, centre or right end by align).
  void DrawText2D(const Font& font, std::string_view text, Vector2 baseline,
                  const TextStyle& style);
  /// Text aligned inside `rect` by style.align and style.verticalAlign (no wrapping).
  void DrawText2D(const Font& font, std::string_view text, const Rect& rect,
                  const TextStyle& style);
  /// Indexed triangles (colour × texture, white when null), clipped to `clip` (pixels, origin
  /// bottom-left); drawn after every other overlay shape of the frame.
  void DrawTriangles2D(std::span<const SpriteVertex> vertices, std::span<const uint32_t> indices,
                       const Texture* texture, const Rect& clip);

  // World-space UI: the same shapes on the plane that `model` places in the world.

  void DrawRect3D(const Matrix4& model, const Rect& rect, Color color,
                  const Texture* texture = nullptr, const Rect& uv = {0, 0, 1, 1});
  void DrawImage3D(const Matrix4& model, const Rect& rect, Color color, const Texture* texture,
                   const ImageFill& fill);
  void DrawRoundedRect3D(const Matrix4& model, const Rect& rect, const RoundedRectStyle& style);
  void DrawText3D(const Matrix4& model, const Font& font, std::string_view text, Vector2 baseline,
                  const TextStyle& style);
  void DrawText3D(const Matrix4& model, const Font& font, std::string_view text, const Rect& rect,
                  const TextStyle& style);

  const FrameStats& Stats() const { return stats_; }
  /// 1 × 1 white texture, for callers that need "no texture" as a real one.
  const Texture& WhiteTexture() const { return white_; }

 private:
  struct MeshItem {
    const GpuMesh* mesh;
    Matrix4 model;
    MaterialParams material;
    float viewDepth;  // for sorting blended meshes
    float top;        // broad ones: the world bounds' top, for the opaque order
    bool visible;     // inside the view frustum
    bool caster;      // casts shadows and lies inside the shadow box
    bool broad;       // wider than kBroadHalfSize: drawn after the other opaque meshes
    bool mirrored;    // the model matrix flips handedness
  };
  /// Front faces wind clockwise on screen; a mirroring model matrix flips that.
  static GLenum FrontFace(const MeshItem& item) { return item.mirrored ? GL_CCW : GL_CW; }
  /// Six clip planes (a, b, c, d; inside when a·x + b·y + c·z + d ≥ 0).
  using Planes = std::array<Vector4, 6>;
  struct MeshUniforms {
    GLint viewProj, lightViewProj, normalBias, texture, shadowMap, shadowTexel, shadowsOn, toLight,
        lightColor, ambientSky, ambientGround, shadowStrength, cameraPos, fogColor, fog;
  };
  /// The mesh shader with or without fog: a frame without fog pays nothing for it.
  struct MeshProgram {
    gl::Program program;
    MeshUniforms uniforms{};
    bool tried = false;  // built, or failed to build (then not tried again)
  };
  /// One instance's per-draw data, as the mesh shaders read it (attributes 4 to 10).
  struct Instance {
    Matrix4 model;
    Vector4 color;
    Vector4 uvTransform;  // xy scale, zw offset
    Vector4 flags;        // x unlit, y receives shadows, z textured
  };
  /// Consecutive instances of one mesh drawn with one call.
  struct Run {
    uint32_t first;  // index into instances_
    uint32_t count;
    const MeshItem* item;  // the first item: mesh, texture, winding
  };

  /// First of the seven instance attribute locations (model matrix columns, colour, uv
  /// transform, flags); the mesh's own attributes sit below it.
  static constexpr GLuint kInstanceModel = 4;
  /// Metres of half width or depth above which an opaque mesh counts as ground-like.
  static constexpr float kBroadHalfSize = 5.0f;

  /// Where this frame's runs of each pass start in runs_, and how many there are.
  struct RunRange {
    uint32_t first = 0;
    uint32_t count = 0;
  };
  struct FrameRuns {
    RunRange casters, opaque, blended;
  };
  /// The 3D pass's target: the scaled one when `scaled`, else the frame's own.
  struct SceneTarget {
    int width, height;
    bool scaled;
  };

  Renderer() = default;
  bool Init(const RendererOptions& options);
  // EndFrame's passes, in the order it runs them.
  /// Splits the queued meshes into shadow casters, opaque and blended, each in draw order.
  void SortQueued(bool shadows);
  /// Builds the runs of the three orders and uploads their instances.
  FrameRuns UploadInstances();
  /// Binds and clears the 3D pass's target (`target` is the frame's own framebuffer).
  SceneTarget BindSceneTarget(GLuint target);
  void SetMeshFrameUniforms(const MeshProgram& meshProgram, bool shadows);
  /// Opaque meshes, the sky behind them, blended meshes, then world-space sprites and UI.
  void DrawScene(const MeshProgram& meshProgram, const FrameRuns& runs, int sceneHeight);
  /// Scales the 3D pass up into the frame's own framebuffer.
  void ResolveSceneTarget(const SceneTarget& scene, GLuint target);
  /// The scaled 3D view drawn over the bound target (RendererOptions::drawUpscale).
  void DrawUpscale();
  /// Screen-space UI on top of the scene.
  void DrawOverlay();
  /// Leaves the GL state as the frame found it: no program, texture or blending bound.
  void ResetState();
  /// The mesh program for this frame's fog setting, built when first wanted; the fogless one
  /// when the fogged one does not build.
  const MeshProgram& MeshProgramForFrame();
  static MeshProgram BuildMeshProgram(std::string_view name, std::string_view defines);
  void ComputeLightMatrix();
  void DrawShadowPass(uint32_t first, uint32_t count);
  /// Makes the scaled 3D target `width` × `height` (kept between frames); false when the
  /// framebuffer cannot be completed.
  bool EnsureSceneTarget(int width, int height);
  void DrawSky(int height);
  void DrawMeshes(uint32_t first, uint32_t count);
  /// Appends the items of `order` to instances_ and groups neighbours that can share a draw
  /// into runs_; returns the index of the first run and sets `count`.
  /// `depthOnly` runs (the shadow pass) only need the same mesh and winding.
  uint32_t BuildRuns(const std::vector<uint32_t>& order, bool depthOnly, uint32_t& count);
  /// Points the bound vertex array's instance attributes at instances_[first].
  void BindInstances(uint32_t first);
  void DrawSprites(SpriteBatch& batch, const Matrix4& viewProj, bool world);
  /// Sets the projection and texture unit of every sprite program.
  void SetSpriteUniforms(const Matrix4& viewProj);

  // Shape emitters shared by the overlay and world-space UI; `model` null means overlay.
  SpriteBatch& BatchFor(const Matrix4* model) { return model ? world_ : overlay_; }
  void EmitQuad(const Matrix4* model, GLuint texture, const Rect& rect, const Rect& uv, Color color,
                Color color2, const Vector4& params, SpriteShape shape, const Rect& local);
  void EmitRect(const Matrix4* model, const Rect& rect, Color color, const Texture* texture,
                const Rect& uv);
  void EmitImage(const Matrix4* model, const Rect& rect, Color color, const Texture* texture,
                 const ImageFill& fill);
  void EmitRounded(const Matrix4* model, const Rect& rect, const RoundedRectStyle& style);
  void EmitText(const Matrix4* model, const Font& font, std::string_view text, Vector2 baseline,
                const TextStyle& style);
  void EmitTextInRect(const Matrix4* model, const Font& font, std::string_view text,
                      const Rect& rect, const TextStyle& style);
  GLuint TextureId(const Texture* texture) const { return texture ? texture->Id() : white_.Id(); }

  bool inFrame_ = false;
  FrameSettings frame_;
  Matrix4 viewProj_{1.0f};
  Matrix4 lightViewProj_{1.0f};
  Planes viewPlanes_{};
  Planes shadowPlanes_{};
  Vector3 cameraPosition_{0, 0, 0};
  Vector3 cameraRight_{1, 0, 0};
  Vector3 cameraUp_{0, 1, 0};
  FrameStats stats_;
  int culled_ = 0;

  std::vector<MeshItem> meshes_;
  std::vector<uint32_t> opaqueOrder_;
  std::vector<uint32_t> blendedOrder_;
  std::vector<uint32_t> casterOrder_;
  std::vector<Instance> instances_;
  std::vector<Run> runs_;
  gl::Buffer instanceBuffer_;
  std::vector<Vector3> lineSides_;
  std::vector<float> lineDistances_;
  SpriteBatch world_;
  SpriteBatch overlay_;
  TriangleBatch overlayTriangles_;

  MeshProgram meshProgram_;
  MeshProgram foggedMeshProgram_;
  gl::Program depthProgram_;
  gl::Program skyProgram_;
  /// The sprite program built for one shape, with its uniforms.
  struct SpriteProgram {
    gl::Program program;
    GLint viewProj = -1, texture = -1;
  };
  std::array<SpriteProgram, kSpriteShapeCount> spritePrograms_;
  SpritePrograms spriteProgramIds_{};
  GLint depthLightViewProj_ = -1;
  GLint skyTop_ = -1, skyBottom_ = -1, skyHeight_ = -1;
  gl::VertexArray emptyVao_;
  gl::Framebuffer sceneFramebuffer_;  // the scaled 3D target, when renderScale < 1
  gl::Renderbuffer sceneColor_;
  gl::TextureName sceneTexture_;  // the scaled target's colour instead, with drawUpscale
  gl::Program upscaleProgram_;
  bool drawUpscale_ = false;
  gl::Renderbuffer sceneDepth_;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  gl::Framebuffer shadowFramebuffer_;
  gl::TextureName shadowMap_;
  int shadowMapSize_ = 0;
  Texture white_;
  Texture particle_;
};

}  // namespace engine
