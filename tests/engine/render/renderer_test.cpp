// Renders small scenes into the shared context and checks the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/render/font_cache.h"
#include "engine/render/gpu_mesh.h"
#include "tests/engine/render/render_test_env.h"

namespace engine {
namespace {

using test::ColorDistance;
using test::Expected;

// Each primary and white sits at channel extremes, so any two of them are 255 apart in
// ColorDistance and no tolerance used below can mistake one for another.
const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};
// Dark but not black: the 2D tests use it as the flat sky, so a pixel nothing was drawn on has a
// known colour of its own.
const Color kBackdrop{0.1f, 0.1f, 0.1f};

Matrix4 Translate(const Vector3& p) {
  return glm::translate(Matrix4(1.0f), p);
}
Matrix4 Scale(const Vector3& s) {
  return glm::scale(Matrix4(1.0f), s);
}

// Unlit colours reach the target without any light calculation, so a test can compare a pixel with
// Expected(c) directly. An alpha in c carries through, which the blending test uses.
MaterialParams Unlit(Color c) {
  MaterialParams m;
  m.color = c;
  m.unlit = true;
  return m;
}

// Fixture of all tests here. The context and renderer are shared by the whole run and only
// borrowed; the meshes and the log capture belong to the fixture object, which gtest builds anew
// for each test.
class RenderTest : public ::testing::Test {
 protected:
  // BH_REQUIRE_GL returns from SetUp when there is no context. gtest then leaves out the test body
  // but still calls TearDown, which must therefore not use context_ or renderer_.
  void SetUp() override {
    BH_REQUIRE_GL();
    // Fetched for every test rather than kept, because RecreateContext replaces both objects and
    // pointers from before it dangle.
    context_ = test::Context();
    renderer_ = test::SharedRenderer();
    context_->BindTarget();
    box_ = GpuMesh::Upload(MakeBox());
    plane_ = GpuMesh::Upload(MakePlane());
  }

  // Turns GL errors that the renderer only logs into failures of the test that caused them. rfind
  // with position 0 can match only at the start of the text, so this is a prefix check.
  void TearDown() override {
    for (const std::string& t : capture_.Texts()) {
      EXPECT_TRUE(t.rfind("render: GL error", 0) != 0) << t;
    }
  }

  // Draws one whole frame and reads it back. The callback runs before Render returns, so it may
  // capture locals by reference, and renderer_->Stats() read afterwards describes this frame.
  PixelImage Render(const FrameSettings& settings, const std::function<void(Renderer&)>& draw) {
    renderer_->BeginFrame(settings);
    draw(*renderer_);
    renderer_->EndFrame();
    return context_->ReadPixels();
  }

  // Settings for 2D tests: a flat dark background and no 3D content.
  FrameSettings Flat() const {
    // With skyTop equal to skyBottom the gradient is constant, so Expected(kBackdrop) holds on
    // every row. The viewport follows the context's present size.
    FrameSettings s;
    s.viewportWidth = context_->Width();
    s.viewportHeight = context_->Height();
    s.skyTop = s.skyBottom = kBackdrop;
    s.shadowsEnabled = false;
    return s;
  }

  // Pixel under a world point, from the bottom-left.
  static Rgba8 PixelAt(const PixelImage& image, const FrameSettings& s, const Vector3& world) {
    const Vector3 v = WorldToViewport(world, s.view, s.projection);
    const int x = static_cast<int>(v.x * image.width);
    const int y = static_cast<int>(v.y * image.height);
    // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT. The test goes
    // on after a miss, so the clamp below keeps the read inside the image.
    EXPECT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << x << "," << y;
    return image.AtFromBottom(std::clamp(x, 0, image.width - 1),
                              std::clamp(y, 0, image.height - 1));
  }

  // The sky gradient's colour on row y (from the bottom), as the sky shader blends it.
  static Rgba8 SkyAt(const FrameSettings& s, int y, int height) {
    // Sampled at the pixel's centre, then eased with the smoothstep curve. Row 48 of 192 gives t =
    // 48.5 / 192 = 0.253 and a weight of about 0.159 for skyTop, where a straight blend would give
    // 0.253.
    const float t = (y + 0.5f) / height;
    return Expected(math::Lerp(s.skyBottom, s.skyTop, t * t * (3 - 2 * t)));
  }

  // Declared first, so it is built before the meshes and destroyed after them.
  LogCapture capture_;
  GraphicsContext* context_ = nullptr;
  Renderer* renderer_ = nullptr;
  // Empty until SetUp uploads them. The context test assigns empty meshes again to let go of the
  // GL objects early.
  GpuMesh box_;
  GpuMesh plane_;
};

// --- World drawing lands where the projection says -------------------------------------

struct WorldCase {
  std::string name;
  // Must cover the projection of `at` with colour c and stay well within 3 units of it to the
  // left, where the test expects sky.
  std::function<void(Renderer&, const GpuMesh& box, const Vector3& at, Color c)> draw;
};

// gtest prints the parameter of a failing case through this operator; without it the struct would
// show up as raw bytes. The other case types have one for the same reason.
std::ostream& operator<<(std::ostream& os, const WorldCase& c) {
  return os << c.name;
}

class WorldDrawTest : public RenderTest, public ::testing::WithParamInterface<WorldCase> {};

// Probes three pixels: the object's anchor, a corner of the sky, and a point beside the object at
// the same depth. The last two catch a shape that is too large or smeared over the screen.
TEST_P(WorldDrawTest, ShowsItsColourAtTheProjectedPointAndSkyElsewhere) {
  const FrameSettings s = test::CameraLookingAt({0, 3, -10}, {0, 0.5f, 0});
  const Vector3 at{1.5f, 0.5f, 1.0f};
  const Color colour{0.9f, 0.5f, 0.1f};
  const PixelImage image = Render(s, [&](Renderer& r) { GetParam().draw(r, box_, at, colour); });
  EXPECT_LE(ColorDistance(PixelAt(image, s, at), Expected(colour)), 3);
  // One row below the top edge, near the left side, far from the object.
  const int top = image.height - 2;
  EXPECT_LE(ColorDistance(image.AtFromBottom(10, top), SkyAt(s, top, image.height)), 2);
  // Left of all the shapes: the line reaches furthest, to x = 0.5 plus its cap, while this point
  // is at x = -1.5. Its row is worked out separately because the sky colour depends on it.
  const Vector3 beside = at - Vector3(3.0f, 0, 0);
  const Vector3 v = WorldToViewport(beside, s.view, s.projection);
  const int y = static_cast<int>(v.y * image.height);
  EXPECT_LE(ColorDistance(PixelAt(image, s, beside), SkyAt(s, y, image.height)), 2);
}

// Each kind is sized to be about one unit or more across, centred on `at`. The names become part
// of the test names, so gtest needs them unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WorldDrawTest,
    ::testing::Values(
        WorldCase{"mesh", [](Renderer& r, const GpuMesh& box, const Vector3& at,
                             Color c) { r.DrawMesh(box, Translate(at), Unlit(c)); }},
        WorldCase{"billboard",
                  [](Renderer& r, const GpuMesh&, const Vector3& at, Color c) {
                    const Billboard b{at, 1.0f, c};
                    r.DrawBillboards({&b, 1});
                  }},
        WorldCase{"line",
                  [](Renderer& r, const GpuMesh&, const Vector3& at, Color c) {
                    // The middle point is `at` itself, so the probe falls on the joint between the
                    // two segments, which must be filled too.
                    const Vector3 points[] = {at - Vector3(1, 0, 0), at, at + Vector3(1, 0, 0)};
                    LineStyle style;
                    style.width = 0.5f;
                    style.color = c;
                    r.DrawLine(points, style);
                  }},
        WorldCase{"rect3D",
                  [](Renderer& r, const GpuMesh&, const Vector3& at, Color c) {
                    // The rect is given in its own units, 100 wide from -50, and scaled by 0.01:
                    // one world unit across, centred on `at`.
                    r.DrawRect3D(Translate(at) * Scale(Vector3(0.01f)), {-50, -50, 100, 100}, c);
                  }},
        WorldCase{"roundedRect3D",
                  [](Renderer& r, const GpuMesh&, const Vector3& at, Color c) {
                    RoundedRectStyle style;
                    style.color = c;
                    style.radius = 30;
                    r.DrawRoundedRect3D(Translate(at) * Scale(Vector3(0.01f)), {-50, -50, 100, 100},
                                        style);
                  }}),
    [](const auto& info) { return info.param.name; });

// --- Left-handed convention ------------------------------------------------------------

struct SideCase {
  std::string name;
  Vector3 position;
  int horizontal;  // +1: only right half, −1: only left half, 0: not checked
  int vertical;    // +1: only top half, −1: only bottom half, 0: not checked
};

std::ostream& operator<<(std::ostream& os, const SideCase& c) {
  return os << c.name;
}

class HandednessTest : public RenderTest, public ::testing::WithParamInterface<SideCase> {};

// With the camera at the origin looking along +z and y up, +x must appear on the right; a
// right-handed view would put it on the left. Counting red pixels in each half shows the side.
TEST_P(HandednessTest, ObjectShowsOnTheSideItsCoordinatesSay) {
  const SideCase& c = GetParam();
  FrameSettings s = test::CameraLookingAt({0, 0, 0}, {0, 0, 1});
  s.skyTop = s.skyBottom = kBackdrop;
  const PixelImage image =
      Render(s, [&](Renderer& r) { r.DrawMesh(box_, Translate(c.position), Unlit(kRed)); });
  int left = 0, right = 0, bottom = 0, top = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (ColorDistance(image.AtFromBottom(x, y), Expected(kRed)) > 3) continue;
      (x < image.width / 2 ? left : right)++;
      (y < image.height / 2 ? bottom : top)++;
    }
  }
  // Without this floor a box that was not drawn at all would leave every count at zero and pass
  // the side checks below.
  ASSERT_GT(left + right, 100);
  // The axis marked 0 is left alone because the box is centred on it and covers both halves.
  if (c.horizontal > 0) {
    EXPECT_EQ(left, 0);
  }
  if (c.horizontal < 0) {
    EXPECT_EQ(right, 0);
  }
  if (c.vertical > 0) {
    EXPECT_EQ(bottom, 0);
  }
  if (c.vertical < 0) {
    EXPECT_EQ(top, 0);
  }
}

// The box is half a unit to each side of its centre, so an offset of 3 or 2.5 keeps it clear of
// the middle of the image. The smaller vertical offset suits a view that is wider than it is high.
INSTANTIATE_TEST_SUITE_P(Sides, HandednessTest,
                         ::testing::Values(SideCase{"plusX", {3, 0, 10}, 1, 0},
                                           SideCase{"minusX", {-3, 0, 10}, -1, 0},
                                           SideCase{"plusY", {0, 2.5f, 10}, 0, 1},
                                           SideCase{"minusY", {0, -2.5f, 10}, 0, -1}),
                         [](const auto& info) { return info.param.name; });

// --- Lighting, shadows, blending, textures ----------------------------------------------

TEST_F(RenderTest, FacesAreLitByTheirTransformedNormals) {
  // Repeats the lighting sum on the CPU and compares it with the pixel at each face's centre.
  // Shadows are off so that only the ambient and directional terms count.
  FrameSettings s = test::CameraLookingAt({0, 3, -4}, {0, 0, 0});
  s.shadowsEnabled = false;
  s.lightDirection = glm::normalize(Vector3(0, -1, 1));
  s.lightColor = {0.5f, 0.5f, 0.5f};
  s.ambientSky = {0.3f, 0.3f, 0.3f};
  s.ambientGround = {0.1f, 0.1f, 0.1f};
  const Color albedo{0.5f, 0.5f, 0.5f};
  // Rotated then stretched: normals must go through the inverse transpose to stay right.
  const Matrix4 models[] = {
      Matrix4(1.0f),
      Scale({2, 1, 1}) * glm::rotate(Matrix4(1.0f), 45.0f * math::kDeg2Rad, Vector3(0, 1, 0))};
  for (const Matrix4& model : models) {
    MaterialParams m;
    m.color = albedo;
    const PixelImage image = Render(s, [&](Renderer& r) { r.DrawMesh(box_, model, m); });
    const Vector3 toLight = -s.lightDirection;
    // For a box centred on the origin, a face's centre points along its normal, so one vector
    // serves as both the probe position and the normal.
    for (const Vector3& local : {Vector3{0, 0.5f, 0}, Vector3{0, 0, -0.5f}}) {
      const Vector3 n =
          glm::normalize(glm::transpose(glm::inverse(glm::mat3(model))) * glm::normalize(local));
      // Ambient goes from ground to sky as the normal turns from down to up. Unrotated, the top
      // face gets 0.5 * (0.3 + 0.5 * 0.707) = 0.327 and the front 0.5 * (0.2 + 0.354) = 0.277. On
      // the stretched box the front gets 0.258; transforming its normal by the model matrix itself
      // would give 0.179, far outside the tolerance.
      const float ambient = math::Lerp(0.1f, 0.3f, n.y * 0.5f + 0.5f);
      const float lit = 0.5f * (ambient + 0.5f * std::max(glm::dot(n, toLight), 0.0f));
      const Vector3 world = Vector3(model * Vector4(local, 1));
      EXPECT_LE(ColorDistance(PixelAt(image, s, world), Expected({lit, lit, lit})), 3)
          << "face " << math::ToString(local);
    }
  }
}

// The light comes down at 45 degrees towards +x, so a point h above the ground throws its shadow h
// further along x. The box's top right edge at (0.5, 1) lands at x = 1.5, which puts the probe at
// 1.1 inside the shadow.
TEST_F(RenderTest, BoxCastsShadowOnTheGroundOnlyWhenShadowsAreOn) {
  for (const bool shadows : {true, false}) {
    FrameSettings s = test::CameraLookingAt({0, 6, -6}, {0.5f, 0, 0});
    s.lightDirection = glm::normalize(Vector3(1, -1, 0));
    s.shadowsEnabled = shadows;
    // Replaces the focus the camera helper set to its target, so the shadowed area is centred on
    // the box.
    s.shadowFocus = {0, 0, 0};
    s.shadowStrength = 0.65f;
    MaterialParams ground;
    ground.color = {0.6f, 0.8f, 0.5f};
    const PixelImage image = Render(s, [&](Renderer& r) {
      r.DrawMesh(plane_, Scale({20, 1, 20}), ground);
      r.DrawMesh(box_, Translate({0, 0.5f, 0}), MaterialParams{});
    });
    // The box's shadow falls 1 m along +x; the second point is open ground.
    const Rgba8 shade = PixelAt(image, s, {1.1f, 0, 0});
    // Same x as the shaded point but 2 units aside in z, past the box's half unit, so light and
    // material are equal and only the shadow differs.
    const Rgba8 open = PixelAt(image, s, {1.1f, 0, -2.0f});
    if (shadows) {
      EXPECT_LT(shade.g, open.g * 0.8f) << "shadowed " << int(shade.g) << " open " << int(open.g);
    } else {
      // A flat plane under a directional light is equally bright all over, so without shadows both
      // points must match.
      EXPECT_LE(ColorDistance(shade, open), 2);
    }
  }
}

// Fog fades with the distance from the camera: nothing before its start, all fog colour past
// its end; off, a far box keeps its colour. Frames with and without fog may alternate.
TEST_F(RenderTest, FogFadesFarMeshesIntoTheSkyColourOnlyWhenOn) {
  // The camera is at z = -4, so the near box's face is 5.5 away and the far one's 33.5, on either
  // side of the fog range of 10 to 20. The order of the frames, on, off and on again, shows fog
  // state left over from the frame before.
  const Vector3 near{0, 0, 2}, far{0, 0, 30};
  for (const bool fog : {true, false, true}) {
    FrameSettings s = test::CameraLookingAt({0, 0, -4}, {0, 0, 0});
    s.shadowsEnabled = false;
    s.skyTop = s.skyBottom = s.fogColor = kBlue;
    s.fogEnabled = fog;
    s.fogStart = 10;
    s.fogEnd = 20;
    const PixelImage image = Render(s, [&](Renderer& r) {
      r.DrawMesh(box_, Translate(near), Unlit(kRed));
      // Scaled to 3, its front face lies at z = 11, 15 units ahead. The near box hides slopes up
      // to 0.5 / 5.5 = 0.091 from the axis and the probe is at 1.5 / 15 = 0.1, so moving either
      // box can cover it.
      r.DrawMesh(box_, Translate({1.5f, 0, 12.5f}) * Scale({3, 3, 3}), Unlit(kRed));
      r.DrawMesh(box_, Translate(far) * Scale({12, 12, 1}), Unlit(kRed));
    });
    EXPECT_LE(ColorDistance(PixelAt(image, s, near - Vector3(0, 0, 0.5f)), Expected(kRed)), 2);
    // When on, the fog has fully replaced the box's red; when off, no trace of blue may remain.
    const Color farColor = fog ? kBlue : kRed;
    EXPECT_LE(ColorDistance(PixelAt(image, s, {-4, 0, far.z - 0.5f}), Expected(farColor)), 2)
        << (fog ? "fog on" : "fog off");
    // Halfway into the fog (15 m from the camera) the colour is about half each.
    const Rgba8 mid = PixelAt(image, s, {1.5f, 0, 11});
    // Compares the two channels with each other: if they add up to 255, a difference of 60 allows
    // a split between about 38% and 62%, so the exact fog curve is not pinned down.
    if (fog) {
      EXPECT_NEAR(mid.r, mid.b, 60) << int(mid.r) << " " << int(mid.b);
    } else {
      EXPECT_LE(ColorDistance(mid, Expected(kRed)), 2);
    }
  }
}

// The shadow pass skips the faces of a closed mesh turned away from the light; an open mesh
// casts with either side up, and a mirrored solid with its winding turned.
TEST_F(RenderTest, SolidsMirroredSolidsAndPlanesEitherSideUpCastShadows) {
  const Matrix4 raised = Translate({0, 1, 0});
  // Scaling x by -1 makes the matrix's determinant negative and so turns the winding around; a
  // pass that ignored this would skip the wrong faces. The half turn about x puts the plane's back
  // towards the light.
  const struct {
    const char* name;
    bool plane;
    Matrix4 model;
  } cases[] = {
      {"box", false, Translate({0, 0.5f, 0})},
      {"mirrored box", false, Translate({0, 0.5f, 0}) * Scale({-1, 1, 1})},
      {"plane facing the light", true, raised},
      {"plane facing away", true, raised * glm::rotate(Matrix4(1.0f), math::kPi, {1, 0, 0})},
  };
  FrameSettings s = test::CameraLookingAt({0, 6, -6}, {0.5f, 0, 0});
  s.lightDirection = glm::normalize(Vector3(1, -1, 0));
  s.shadowFocus = {0, 0, 0};
  s.shadowStrength = 0.65f;
  MaterialParams ground;
  ground.color = {0.6f, 0.8f, 0.5f};
  // Each case is a frame of its own with the same settings and ground, so only the caster changes.
  for (const auto& c : cases) {
    const PixelImage image = Render(s, [&](Renderer& r) {
      r.DrawMesh(plane_, Scale({20, 1, 20}), ground);
      r.DrawMesh(c.plane ? plane_ : box_, c.model, MaterialParams{});
    });
    // Whatever is 1 m up at the origin throws its shadow 1 m along +x.
    const Rgba8 shade = PixelAt(image, s, {1.0f, 0, 0});
    const Rgba8 open = PixelAt(image, s, {1.0f, 0, -2.0f});
    EXPECT_LT(shade.g, open.g * 0.8f)
        << c.name << ": shadowed " << int(shade.g) << " open " << int(open.g);
  }
}

// View culling and shadow casting must be decided separately: a box behind the camera must not be
// drawn, yet its shadow on visible ground has to appear.
TEST_F(RenderTest, MeshOutOfViewIsCulledButStillCastsItsShadow) {
  FrameSettings s = test::CameraLookingAt({0, 6, -6}, {0.5f, 0, 0});
  s.lightDirection = glm::normalize(Vector3(0, -1, 1));
  s.shadowFocus = {0, 0, 0};
  const Vector3 ground{0, 0, -3};  // where the box's shadow lands
  // Indexed by withBox: 0 holds the ground without the box, 1 the same point with it.
  Rgba8 pixels[2];
  for (const bool withBox : {false, true}) {
    const PixelImage image = Render(s, [&](Renderer& r) {
      r.DrawMesh(plane_, Scale({20, 1, 20}), MaterialParams{});
      // Behind the camera, 5 m up: its shadow falls 5 m further along +z.
      if (withBox) r.DrawMesh(box_, Translate({0, 5, -8}), Unlit(kRed));
    });
    pixels[withBox] = PixelAt(image, s, ground);
    // Only the plane is drawn in either frame. The box adds one to the culled count and one to the
    // shadow casters, so the same mesh counts in both.
    EXPECT_EQ(renderer_->Stats().meshes, 1);
    EXPECT_EQ(renderer_->Stats().culled, withBox ? 1 : 0);
    EXPECT_EQ(renderer_->Stats().shadowCasters, withBox ? 2 : 1);
  }
  EXPECT_LT(pixels[1].g, pixels[0].g * 0.8f);
}

// Starting from green, half blue gives (0, 0.5, 0.5) and half red over that (0.5, 0.25, 0.25).
// Blending red before blue would give (0.25, 0.25, 0.5), and a second red layer from the box's
// back faces (0.75, 0.125, 0.125). The opaque box comes last in the calls but has to be in place
// before either.
TEST_F(RenderTest, BlendedMeshesDrawBackToFrontOverOpaqueOnes) {
  const FrameSettings s = test::CameraLookingAt({0, 0.5f, -6}, {0, 0.5f, 0});
  const PixelImage image = Render(s, [&](Renderer& r) {
    // Submitted nearest first: the renderer must sort them.
    r.DrawMesh(box_, Translate({0, 0.5f, 0}), Unlit({1, 0, 0, 0.5f}));
    r.DrawMesh(box_, Translate({0, 0.5f, 2}), Unlit({0, 0, 1, 0.5f}));
    r.DrawMesh(box_, Translate({0, 0.5f, 4}) * Scale({4, 4, 0.5f}), Unlit(kGreen));
  });
  // red over (blue over green)
  EXPECT_LE(ColorDistance(PixelAt(image, s, {0, 0.5f, -0.5f}), Expected({0.5f, 0.25f, 0.25f})), 3);
}

TEST_F(RenderTest, PlaneTextureFollowsUvAndOffset) {
  // Texture rows top to bottom: yellow white / red green. Seen from above with +z up.
  PixelImage pixels(2, 2);
  // Nearest filtering keeps the four texels unmixed, and Repeat is needed because an offset of 0.5
  // pushes part of the coordinates past 1.
  pixels.Set(0, 0, {255, 255, 0, 255});
  pixels.Set(1, 0, {255, 255, 255, 255});
  pixels.Set(0, 1, {255, 0, 0, 255});
  pixels.Set(1, 1, {0, 255, 0, 255});
  const Texture texture =
      Texture::FromImage(pixels, {TextureFilter::Nearest, TextureWrap::Repeat, false});
  FrameSettings s = test::CameraLookingAt({0, 8, 0}, {0, 0, 0});
  // Straight down, the view direction runs along the y axis and no longer settles which way is up,
  // so the rotation is given outright. A quarter turn about x faces the camera down with +z at the
  // top of the image.
  s.view = MakeViewMatrix({0, 8, 0}, math::Euler(90, 0, 0));
  struct Case {
    Vector2 offset;
    Rgba8 bottomLeft, bottomRight, topLeft;
  };
  // An offset of 0.5 is one texel of two, so the columns swap: bottom left changes from red to
  // green, bottom right from green to red, and top left from yellow to white.
  const Case cases[] = {{{0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}},
                        {{0.5f, 0}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}}};
  for (const Case& c : cases) {
    MaterialParams m = Unlit(kWhite);
    m.texture = &texture;
    m.textureOffset = c.offset;
    const PixelImage image = Render(s, [&](Renderer& r) {
      r.DrawMesh(plane_, Scale({4, 1, 4}), m);
    });
    EXPECT_LE(ColorDistance(PixelAt(image, s, {-1, 0, -1}), c.bottomLeft), 1);
    EXPECT_LE(ColorDistance(PixelAt(image, s, {1, 0, -1}), c.bottomRight), 1);
    EXPECT_LE(ColorDistance(PixelAt(image, s, {-1, 0, 1}), c.topLeft), 1);
  }
}

// --- 2D overlay -------------------------------------------------------------------------

TEST_F(RenderTest, RectTextureIsUprightAndUvSelectsAPart) {
  // Row 0 of a PixelImage is the top, while rects and AtFromBottom count from the bottom, so a
  // flip anywhere between upload and drawing would swap red and green here.
  PixelImage pixels(2, 2);
  pixels.Set(0, 0, {255, 0, 0, 255});  // top row red
  pixels.Set(1, 0, {255, 0, 0, 255});
  pixels.Set(0, 1, {0, 255, 0, 255});  // bottom row green
  pixels.Set(1, 1, {0, 255, 0, 255});
  const Texture texture =
      Texture::FromImage(pixels, {TextureFilter::Nearest, TextureWrap::Clamp, false});
  const PixelImage image = Render(Flat(), [&](Renderer& r) {
    r.DrawRect2D({0, 0, 64, 64}, kWhite, &texture);
    // The part starts at v = 0.5 and is 0.5 high, measured from the bottom, so it holds only the
    // red row. At y = 10 this rect is red where the one before it is green.
    r.DrawRect2D({100, 0, 64, 64}, kWhite, &texture, {0, 0.5f, 1, 0.5f});
    r.DrawRect2D({180, 0, 20, 20}, kBlue);
  });
  // Exact comparison works because nearest filtering and whole-pixel edges leave no blended pixels
  // at the probes.
  EXPECT_EQ(image.AtFromBottom(32, 10), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(image.AtFromBottom(32, 54), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.AtFromBottom(132, 10), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.AtFromBottom(190, 10), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(image.AtFromBottom(190, 30), Expected(kBackdrop));
}

struct FillCase {
  std::string name;
  ImageFill fill;
  // Share of the rect's area that should be covered, which is not always the amount in `fill`:
  // with no fill method it is 1.
  float fraction;
  std::vector<std::pair<Vector2, bool>> samples;  // (u, v) in the rect from its bottom-left
};

std::ostream& operator<<(std::ostream& os, const FillCase& c) {
  return os << c.name;
}

class FillTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

// The rect is centred in the 256 x 192 target: 78 + 50 = 128 and 46 + 50 = 96. The covered area is
// counted first, then single points show which part it is.
TEST_P(FillTest, CoversItsShareOfTheRect) {
  const FillCase& c = GetParam();
  const Rect rect{78, 46, 100, 100};
  const PixelImage image =
      Render(Flat(), [&](Renderer& r) { r.DrawImage2D(rect, kWhite, nullptr, c.fill); });
  int filled = 0, outside = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // A tolerance of 40 takes nearly white edge pixels as filled while leaving out the more
      // faded ones.
      const bool white = ColorDistance(image.AtFromBottom(x, y), Expected(kWhite)) < 40;
      const bool inRect =
          x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      if (white && inRect) ++filled;
      if (white && !inRect) ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
  // The rect has 10,000 pixels, so this allows an error of 200, enough for the soft edge along a
  // sweep.
  EXPECT_NEAR(filled / (rect.width * rect.height), c.fraction, 0.02);
  // Area alone cannot tell a quarter on the left from one on the right. A sample at (0.25, 0.5)
  // reads pixel (103, 96).
  for (const auto& [uv, expectFilled] : c.samples) {
    const Rgba8 p = image.AtFromBottom(static_cast<int>(rect.x + uv.x * rect.width),
                                       static_cast<int>(rect.y + uv.y * rect.height));
    EXPECT_EQ(ColorDistance(p, Expected(kWhite)) < 40, expectFilled)
        << "at " << uv.x << "," << uv.y;
  }
}

// Spells out only what differs from a clockwise fill from the Auto origin. The cases expect Auto
// to start at the left for horizontal fills and at the bottom for vertical and radial ones.
ImageFill Fill(FillMethod m, float amount, FillOrigin o = FillOrigin::Auto, bool cw = true) {
  return {m, amount, o, cw};
}

// Case "none" carries an amount of 0.3 that must be ignored. A clockwise sweep from the bottom
// passes through lower left, upper left, upper right and lower right, so a quarter fills lower
// left only; three quarters from the top leave just the upper left empty.
INSTANTIATE_TEST_SUITE_P(
    Methods, FillTest,
    ::testing::Values(
        FillCase{"none", Fill(FillMethod::None, 0.3f), 1.0f, {{{0.9f, 0.9f}, true}}},
        FillCase{"horizontalQuarter",
                 Fill(FillMethod::Horizontal, 0.25f),
                 0.25f,
                 {{{0.1f, 0.5f}, true}, {{0.4f, 0.5f}, false}, {{0.9f, 0.5f}, false}}},
        FillCase{"horizontalQuarterFromRight",
                 Fill(FillMethod::Horizontal, 0.25f, FillOrigin::Right),
                 0.25f,
                 {{{0.9f, 0.5f}, true}, {{0.6f, 0.5f}, false}, {{0.1f, 0.5f}, false}}},
        FillCase{"horizontalEmpty", Fill(FillMethod::Horizontal, 0.0f), 0.0f, {}},
        FillCase{"verticalHalf",
                 Fill(FillMethod::Vertical, 0.5f),
                 0.5f,
                 {{{0.5f, 0.2f}, true}, {{0.5f, 0.8f}, false}}},
        // Clockwise from the bottom: the first half is the left side.
        FillCase{"radialHalf",
                 Fill(FillMethod::Radial360, 0.5f),
                 0.5f,
                 {{{0.25f, 0.5f}, true},
                  {{0.25f, 0.9f}, true},
                  {{0.75f, 0.5f}, false},
                  {{0.75f, 0.1f}, false}}},
        FillCase{"radialQuarter",
                 Fill(FillMethod::Radial360, 0.25f),
                 0.25f,
                 {{{0.25f, 0.25f}, true}, {{0.75f, 0.25f}, false}, {{0.25f, 0.75f}, false}}},
        FillCase{"radialHalfAnticlockwise",
                 Fill(FillMethod::Radial360, 0.5f, FillOrigin::Auto, false),
                 0.5f,
                 {{{0.75f, 0.5f}, true}, {{0.25f, 0.5f}, false}}},
        FillCase{"radialThreeQuartersFromTop",
                 Fill(FillMethod::Radial360, 0.75f, FillOrigin::Top),
                 0.75f,
                 {{{0.25f, 0.75f}, false},
                  {{0.75f, 0.75f}, true},
                  {{0.75f, 0.25f}, true},
                  {{0.25f, 0.25f}, true}}}),
    [](const auto& info) { return info.param.name; });

// The rect spans x 50 to 170 and y 50 to 130. Pixel (51, 51) has its centre 18.5 from the corner
// circle's centre on both axes, about 26 away and so outside the radius of 20. The border probes
// lie 2.5 inside the edge, within the border's width of 4.
TEST_F(RenderTest, RoundedRectHasRoundCornersAndABorder) {
  const Rect rect{50, 50, 120, 80};
  RoundedRectStyle style;
  style.radius = 20;
  style.color = kWhite;
  style.borderColor = kRed;
  style.borderWidth = 4;
  const PixelImage image = Render(Flat(), [&](Renderer& r) { r.DrawRoundedRect2D(rect, style); });
  EXPECT_EQ(ColorDistance(image.AtFromBottom(110, 90), Expected(kWhite)), 0) << "centre";
  EXPECT_LE(ColorDistance(image.AtFromBottom(52, 90), Expected(kRed)), 2) << "left border";
  EXPECT_LE(ColorDistance(image.AtFromBottom(110, 127), Expected(kRed)), 2) << "top border";
  EXPECT_LE(ColorDistance(image.AtFromBottom(51, 51), Expected(kBackdrop)), 2) << "cut corner";
  EXPECT_LE(ColorDistance(image.AtFromBottom(168, 128), Expected(kBackdrop)), 2) << "cut corner";
  EXPECT_LE(ColorDistance(image.AtFromBottom(45, 90), Expected(kBackdrop)), 2) << "outside";
}

// Each shape has its own program: neighbours on one texture (the white one) that change shape
// must not be drawn with the shape before them.
TEST_F(RenderTest, ShapesOnOneTextureKeepTheirOwnLookInAnyOrder) {
  RoundedRectStyle rounded;
  rounded.radius = 20;
  rounded.color = kBlue;
  const ImageFill half{.method = FillMethod::Radial360, .amount = 0.5f};  // the left half
  FrameSettings s = Flat();
  s.shadowsEnabled = false;
  const PixelImage image = Render(s, [&](Renderer& r) {
    r.DrawRect2D({10, 10, 40, 40}, kRed);
    r.DrawRoundedRect2D({60, 10, 60, 60}, rounded);
    r.DrawRect2D({130, 10, 40, 40}, kGreen);
    r.DrawImage2D({180, 10, 60, 60}, kRed, nullptr, half);
    // Runs past the right edge of the 256-pixel target, so only columns 250 to 255 are visible;
    // its probe must stay in them.
    r.DrawRect2D({250, 10, 40, 40}, kBlue);
  });
  // Corners tell the shapes apart: a plain rect is filled right into its corner, while one drawn
  // with the rounded shape would show the backdrop there.
  EXPECT_LE(ColorDistance(image.AtFromBottom(11, 11), Expected(kRed)), 2) << "square corner";
  EXPECT_LE(ColorDistance(image.AtFromBottom(61, 11), Expected(kBackdrop)), 2) << "cut corner";
  EXPECT_LE(ColorDistance(image.AtFromBottom(90, 40), Expected(kBlue)), 2) << "rounded centre";
  EXPECT_LE(ColorDistance(image.AtFromBottom(131, 11), Expected(kGreen)), 2) << "square corner";
  EXPECT_LE(ColorDistance(image.AtFromBottom(195, 40), Expected(kRed)), 2) << "swept half";
  EXPECT_LE(ColorDistance(image.AtFromBottom(225, 40), Expected(kBackdrop)), 2) << "unswept half";
  EXPECT_LE(ColorDistance(image.AtFromBottom(251, 11), Expected(kBlue)), 2) << "square corner";
  EXPECT_EQ(renderer_->Stats().drawCalls, 1 + 5) << "the sky and one draw per shape run";
}

// The limits start inverted, so the first ink pixel sets all four. With no ink they stay
// meaningless, and callers must check `ink` before using them. Both maxima are inclusive.
struct InkBox {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int ink = 0, textColour = 0, outlineColour = 0;
};

// Every pixel that differs from the backdrop counts as ink.
InkBox FindInk(const PixelImage& image, Color text, Color outline) {
  InkBox b;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba8 p = image.AtFromBottom(x, y);
      // Very faint edge pixels, within 12 of the backdrop, do not widen the box.
      if (ColorDistance(p, Expected(kBackdrop)) <= 12) continue;
      ++b.ink;
      b.minX = std::min(b.minX, x);
      b.maxX = std::max(b.maxX, x);
      b.minY = std::min(b.minY, y);
      b.maxY = std::max(b.maxY, y);
      // Only pixels almost fully covered match either colour. Blended edge pixels count as ink but
      // as neither, so the colour counts may add up to less than `ink`.
      if (ColorDistance(p, Expected(text)) <= 10) ++b.textColour;
      if (ColorDistance(p, Expected(outline)) <= 10) ++b.outlineColour;
    }
  }
  return b;
}

// When inRect is false the text is placed by its baseline and the test checks neither alignment.
// The outline width is in pixels and 0 means none.
struct TextCase {
  std::string name;
  std::string text;
  bool inRect;
  TextAlign align;
  TextVerticalAlign verticalAlign;
  float outline;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) {
  return os << c.name;
}

class TextDrawTest : public RenderTest, public ::testing::WithParamInterface<TextCase> {};

// Draws one string, finds the box around its ink, and compares that with the font's own metrics or
// with the rect. The text and outline colours differ so the two can be counted apart.
TEST_P(TextDrawTest, InkStaysInsideItsBoxAndFollowsAlignment) {
  const Font* font_ = test::SharedFont();
  ASSERT_NE(font_, nullptr) << "the default font is missing";
  const TextCase& c = GetParam();
  TextStyle style;
  style.size = 32;
  style.color = kRed;
  style.outlineColor = kGreen;
  style.outlineWidth = c.outline;
  style.align = c.align;
  style.verticalAlign = c.verticalAlign;
  const Vector2 baseline{30, 80};
  const Rect rect{20, 40, 210, 100};
  const PixelImage image = Render(Flat(), [&](Renderer& r) {
    if (c.inRect) {
      r.DrawText2D(*font_, c.text, rect, style);
    } else {
      r.DrawText2D(*font_, c.text, baseline, style);
    }
  });
  const InkBox ink = FindInk(image, kRed, kGreen);
  // Also guarantees that the ink box's limits are real before they are compared.
  ASSERT_GT(ink.ink, 100);
  EXPECT_GT(ink.textColour, 40) << "glyph interiors in the text colour";
  if (c.outline > 0) {
    EXPECT_GT(ink.outlineColour, 40) << "an outline in its colour";
  } else {
    // The style always names an outline colour, so this shows that a width of 0 really switches
    // the outline off.
    EXPECT_EQ(ink.outlineColour, 0);
  }
  // Two pixels for soft edges, plus the outline, which grows outwards from the glyphs: an outline
  // of 3 gives a margin of 5.
  const float margin = 2 + c.outline;
  const Vector2 size = font_->MeasureText(c.text, style.size);
  if (!c.inRect) {
    EXPECT_GE(ink.minX, baseline.x - margin);
    EXPECT_LE(ink.maxX, baseline.x + size.x + margin);
    // y grows upwards, so the descent is taken from the baseline and the ascent added to it.
    EXPECT_GE(ink.minY, baseline.y - font_->Descent(style.size) - margin);
    EXPECT_LE(ink.maxY, baseline.y + font_->Ascent(style.size) + margin);
    return;
  }
  EXPECT_GE(ink.minX, rect.x - margin);
  EXPECT_LE(ink.maxX, rect.x + rect.width + margin);
  EXPECT_GE(ink.minY, rect.y - margin);
  EXPECT_LE(ink.maxY, rect.y + rect.height + margin);
  // Side bearings keep the ink slightly off the edge of the line, so the checks below allow a few
  // pixels instead of asking for an exact position.
  const float centreX = 0.5f * (ink.minX + ink.maxX);
  switch (c.align) {
    case TextAlign::Left:
      EXPECT_NEAR(ink.minX, rect.x, 4 + c.outline);
      break;
    case TextAlign::Center:
      EXPECT_NEAR(centreX, rect.x + 0.5f * rect.width, 3);
      break;
    case TextAlign::Right:
      EXPECT_NEAR(ink.maxX, rect.x + rect.width, 4 + c.outline);
      break;
  }
  switch (c.verticalAlign) {
    case TextVerticalAlign::Bottom:  // "y" reaches nearly the full descent
      EXPECT_NEAR(ink.minY, rect.y, 3 + c.outline);
      break;
    case TextVerticalAlign::Middle:
      EXPECT_NEAR(0.5f * (ink.minY + ink.maxY), rect.y + 0.5f * rect.height, 5);
      break;
    case TextVerticalAlign::Top:  // the font's ascent leaves a little room above capitals
      EXPECT_LE(ink.maxY, rect.y + rect.height);
      EXPECT_GE(ink.maxY, rect.y + rect.height - 10);
      break;
  }
}

// In "Hey" the H reaches up to capital height and the y down to the descent, so one string serves
// both top and bottom alignment. The last case splits its literal because a hex escape takes in
// every hex digit after it: joined up, the 3 would become part of \x97.
INSTANTIATE_TEST_SUITE_P(
    Placements, TextDrawTest,
    ::testing::Values(
        TextCase{"baseline", "Hello", false, TextAlign::Left, TextVerticalAlign::Top, 0},
        TextCase{"baselineOutlined", "Hello", false, TextAlign::Left, TextVerticalAlign::Top, 3},
        TextCase{"topLeft", "Hey", true, TextAlign::Left, TextVerticalAlign::Top, 0},
        TextCase{"middleCentre", "Hey", true, TextAlign::Center, TextVerticalAlign::Middle, 0},
        TextCase{"bottomRightOutlined", "Hey", true, TextAlign::Right, TextVerticalAlign::Bottom,
                 2},
        TextCase{"twoLinesCentred",
                 "+12\n\xC3\x97"
                 "3",
                 true, TextAlign::Center, TextVerticalAlign::Middle, 0}),
    [](const auto& info) { return info.param.name; });

// At a scale of 0.01 the 200 x 100 rect covers 2 x 1 world units centred on the anchor, and a size
// of 90 makes the text 0.9 units high. The anchor is left of the view's centre, so mirrored text
// would land in the wrong place.
TEST_F(RenderTest, WorldTextShowsAroundItsAnchor) {
  const Font* font_ = test::SharedFont();
  ASSERT_NE(font_, nullptr) << "the default font is missing";
  const FrameSettings s = test::CameraLookingAt({0, 1, -6}, {0, 1, 0});
  const Vector3 at{-1.0f, 1.0f, 0.0f};
  TextStyle style;
  style.size = 90;
  style.color = kRed;
  style.align = TextAlign::Center;
  style.verticalAlign = TextVerticalAlign::Middle;
  const PixelImage image = Render(s, [&](Renderer& r) {
    r.DrawText3D(Translate(at) * Scale(Vector3(0.01f)), *font_, "HH", Rect{-100, -50, 200, 100},
                 style);
  });
  const Vector3 v = WorldToViewport(at, s.view, s.projection);
  const int cx = static_cast<int>(v.x * image.width), cy = static_cast<int>(v.y * image.height);
  // Solid red pixels are sorted by whether they fall in a window of about 80 x 50 pixels around
  // the projected anchor. Checking that `far` is zero catches stray glyphs as well as misplaced
  // ones.
  int near = 0, far = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (ColorDistance(image.AtFromBottom(x, y), Expected(kRed)) > 10) continue;
      (std::abs(x - cx) < 40 && std::abs(y - cy) < 25 ? near : far)++;
    }
  }
  EXPECT_GT(near, 30);
  EXPECT_EQ(far, 0);
}

// --- Frames, batching, screenshots ------------------------------------------------------

TEST_F(RenderTest, StatsCountCullingAndSpriteBatches) {
  // Looks the same as plain white but is a texture of its own, so it must break a batch although
  // the picture does not change.
  PixelImage one(1, 1, {255, 255, 255, 255});
  const Texture other = Texture::FromImage(one);
  FrameSettings s = test::CameraLookingAt({0, 0, 0}, {0, 0, 1});
  s.shadowsEnabled = false;
  Render(s, [&](Renderer& r) {
    for (int i = 0; i < 10; ++i)
      r.DrawRect2D({float(i * 10), 0, 8, 8}, kWhite);
    // Splits the sprites into three runs: ten quads, this one, then one more on the first texture.
    // The last cannot join the first run without changing the drawing order of the overlay.
    r.DrawRect2D({0, 20, 8, 8}, kWhite, &other);
    r.DrawRect2D({0, 40, 8, 8}, kWhite);
    for (int i = 0; i < 3; ++i)
      r.DrawMesh(box_, Translate({0, 0, 5}), MaterialParams{});
    r.DrawMesh(box_, Translate({0, 0, -5}), MaterialParams{});  // behind the camera
    MaterialParams textured;
    textured.texture = &other;
    r.DrawMesh(box_, Translate({1, 0, 5}), textured);
    r.DrawMesh(box_, Translate({1, 0, 5}) * glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)),
               MaterialParams{});                              // mirrored: its own winding
    r.DrawMesh(box_, Translate({2, 0, 5}), MaterialParams{});  // joins the first three
  });
  const FrameStats& stats = renderer_->Stats();
  // Ten quads, plus one, plus one.
  EXPECT_EQ(stats.spriteQuads, 12);
  // Three plain boxes, the textured one, the mirrored one and the last plain one; the box behind
  // the camera counts only as culled.
  EXPECT_EQ(stats.meshes, 6);
  EXPECT_EQ(stats.culled, 1);
  // Twelve triangles for each box in view. The sprite quads are not part of this figure.
  EXPECT_EQ(stats.triangles, 6 * 12);
  // sky + one instanced draw per (mesh, texture, winding): plain ×4, textured, mirrored
  // + 3 sprite texture runs; shadows are off
  EXPECT_EQ(stats.drawCalls, 1 + 3 + 3);
}

TEST_F(RenderTest, AScaledSceneKeepsTheOverlayAtFullResolution) {
  FrameSettings s = test::CameraLookingAt({0, 3, -10}, {0, 0.5f, 0});
  s.shadowsEnabled = false;
  // Shared by both renders, so renderScale is the only difference between the two images.
  auto draw = [&](Renderer& r) {
    r.DrawMesh(box_, Translate({0, 0.5f, 0}) * glm::scale(Matrix4(1.0f), Vector3(3)), Unlit(kRed));
    r.DrawRect2D({11, 7, 31, 17}, kBlue);  // odd pixel edges, which half resolution cannot hold
  };
  const PixelImage full = Render(s, draw);
  s.renderScale = 0.5f;
  const PixelImage half = Render(s, draw);
  const int cx = test::kWidth / 2, cy = test::kHeight / 2;
  EXPECT_LE(ColorDistance(half.AtFromBottom(cx, cy), Expected(kRed)), 3) << "the scene is there";
  // Pixels on both sides of the rect's edges: it covers columns 11 to 41 and starts at row 7, so
  // 10 and 42 are just outside and so is row 6. At half resolution the edge at 11 would fall on
  // 5.5 and smear.
  for (const auto& [x, y] : {std::pair{10, 10}, {11, 10}, {41, 10}, {42, 10}, {20, 6}, {20, 7}})
    EXPECT_EQ(half.AtFromBottom(x, y), full.AtFromBottom(x, y)) << x << "," << y;

  // The expected values follow 720 divided by the shorter side, capped at 1: 720 / 1080 is 2/3 and
  // 720 / 1440 is 0.5, while 640 x 360 is not enlarged. Orientation makes no difference.
  const struct {
    int width, height;
    float scale;
  } cases[] = {
      {1280, 720, 1}, {720, 1280, 1}, {640, 360, 1}, {1080, 1920, 2.0f / 3}, {2560, 1440, 0.5f}};
  for (const auto& c : cases)
    EXPECT_NEAR(DefaultRenderScale(c.width, c.height), c.scale, 1e-4) << c.width << "x" << c.height;
}

TEST_F(RenderTest, AScaledSceneDrawnUpLooksAsTheBlittedOne) {
  // The web draws the scaled 3D view up with a textured triangle instead of a scaling blit:
  // the same bilinear picture, with the overlay on top at full resolution, frame after frame
  // into the same target.
  std::unique_ptr<Renderer> blitting = Renderer::Create({.drawUpscale = false});
  // Both renderers are built here beside the shared one and draw into the same context, so they
  // differ only in how they scale up.
  std::unique_ptr<Renderer> drawing = Renderer::Create({.drawUpscale = true});
  ASSERT_NE(blitting, nullptr);
  ASSERT_NE(drawing, nullptr);
  FrameSettings s = test::CameraLookingAt({0, 3, -10}, {0, 0.5f, 0});
  // Gives 102.4 x 76.8 pixels, not a whole size, so rounding differences between the two ways of
  // scaling would show.
  s.renderScale = 0.4f;
  auto frame = [&](Renderer& r) {
    r.BeginFrame(s);
    r.DrawMesh(plane_, Scale({20, 1, 20}), MaterialParams{});
    r.DrawMesh(box_, Translate({0, 0.5f, 0}) * glm::rotate(Matrix4(1.0f), 0.6f, {0, 1, 0}),
               Unlit(kRed));
    r.DrawRect2D({11, 7, 31, 17}, kBlue);
    r.EndFrame();
    return context_->ReadPixels();
  };
  const PixelImage blitted = frame(*blitting);
  // This frame's pixels are not compared. It makes the next one reuse the renderer's existing
  // target, where leftovers from an earlier frame would show.
  frame(*drawing);
  const PixelImage drawn = frame(*drawing);
  int worst = 0;
  for (int y = 0; y < test::kHeight; ++y) {
    for (int x = 0; x < test::kWidth; ++x) {
      worst = std::max(worst, ColorDistance(drawn.AtFromBottom(x, y), blitted.AtFromBottom(x, y)));
    }
  }
  EXPECT_LE(worst, 2);
  EXPECT_EQ(drawn.AtFromBottom(20, 10), Expected(kBlue));
  // Scaling up by drawing must not appear as an additional draw in the statistics.
  EXPECT_EQ(drawing->Stats().drawCalls, blitting->Stats().drawCalls);
}

TEST_F(RenderTest, ScreenshotPngRoundTrip) {
  const FrameSettings s = test::CameraLookingAt({0, 3, -10}, {0, 0.5f, 0});
  const PixelImage image = Render(s, [&](Renderer& r) {
    r.DrawMesh(box_, Translate({0, 0.5f, 0}), MaterialParams{});
    r.DrawRect2D({10, 10, 40, 20}, kRed);
  });
  const std::string path = ::testing::TempDir() + "/bh_render_screenshot.png";
  ASSERT_TRUE(context_->SavePng(path));
  const std::optional<PixelImage> back = LoadImageFile(path);
  // Removed before the checks, so a failing ASSERT leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->width, context_->Width());
  ASSERT_EQ(back->height, context_->Height());
  // PNG is lossless, so the file must match the frame read back earlier byte for byte.
  EXPECT_EQ(back->pixels, image.pixels);
  // The point lies inside the red rect near the bottom. If the rows were written upside down it
  // would read a pixel near the top instead.
  EXPECT_EQ(back->AtFromBottom(20, 15), (Rgba8{255, 0, 0, 255})) << "rows run top-down";
}

TEST_F(RenderTest, OffscreenTargetResizes) {
  ASSERT_EQ(context_->Mode(), ContextMode::Offscreen);
  context_->Resize(100, 60);
  FrameSettings s = Flat();
  s.viewportWidth = 100;
  s.viewportHeight = 60;
  const PixelImage image = Render(s, [&](Renderer& r) { r.DrawRect2D({50, 30, 50, 30}, kRed); });
  // Restored before the first check after drawing, because a failing ASSERT returns at once and
  // later tests rely on the shared context's usual size.
  context_->Resize(test::kWidth, test::kHeight);
  ASSERT_EQ(image.width, 100);
  ASSERT_EQ(image.height, 60);
  // The top right pixel of the new size, the last one the rect covers.
  EXPECT_EQ(image.AtFromBottom(99, 59), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.AtFromBottom(10, 10), Expected(kBackdrop));
}

TEST_F(RenderTest, FailuresLogAndReturnNothing) {
  // The shared context is alive during this test, so even valid options must be refused.
  ContextOptions options;
  options.mode = ContextMode::Offscreen;
  EXPECT_EQ(GraphicsContext::Create(options), nullptr);
  EXPECT_TRUE(capture_.Contains("render: a graphics context already exists"));
  // The height keeps its default, which the message shows as 720. The bad size is reported even
  // while another context exists.
  options.width = 0;
  EXPECT_EQ(GraphicsContext::Create(options), nullptr);
  EXPECT_TRUE(capture_.Contains("render: invalid context size 0x720"));

  EXPECT_FALSE(Texture::Load("no/such/texture.png").has_value());
  EXPECT_EQ(Font::Load("no/such/font.ttf"), nullptr);
  EXPECT_TRUE(capture_.Contains("render: cannot read font 'no/such/font.ttf'"));
  const std::string junk = ::testing::TempDir() + "/bh_not_a_font.ttf";
  // A readable file with the wrong content, so loading gets past opening it and fails on the
  // format, with a different message from the one above.
  ASSERT_TRUE(SavePng(PixelImage(4, 4), junk));
  EXPECT_EQ(Font::Load(junk), nullptr);
  EXPECT_TRUE(capture_.Contains("render: '" + junk + "' is not a TrueType font"));
  std::filesystem::remove(junk);
}

TEST_F(RenderTest, BakedFontsAreKeptOnDiskAndADamagedCopyIsBakedAgain) {
  // Cleared first because leftovers from an interrupted run would upset the file count and could
  // be loaded instead of a fresh bake.
  const std::filesystem::path dir = ::testing::TempDir() + "/bh_font_cache";
  std::filesystem::remove_all(dir);
  font_cache::SetDirectory(dir);
  const std::unique_ptr<Font> baked = Font::Load(Font::kDefaultPath);
  ASSERT_NE(baked, nullptr);
  // The default-constructed iterator is the end of the listing, so this counts the entries: one
  // font gives one cache file.
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  const std::filesystem::path file = std::filesystem::directory_iterator(dir)->path();

  // Exact comparison, since a cached font must give back the very numbers that were baked. The
  // position of 'g' in the atlas also shows that the glyph table belongs to the same layout.
  auto same = [&](const Font& font) {
    EXPECT_EQ(font.LineHeight(32), baked->LineHeight(32));
    EXPECT_EQ(font.MeasureText("Brickhaul AV", 32), baked->MeasureText("Brickhaul AV", 32));
    EXPECT_EQ(font.Find('g').u0, baked->Find('g').u0);
    EXPECT_EQ(font.Atlas().Height(), baked->Atlas().Height());
  };
  const std::unique_ptr<Font> cached = Font::Load(Font::kDefaultPath);
  ASSERT_NE(cached, nullptr);
  same(*cached);

  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);  // a killed write
  const std::unique_ptr<Font> rebaked = Font::Load(Font::kDefaultPath);
  ASSERT_NE(rebaked, nullptr);
  same(*rebaked);
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  // The setting outlives the test, so it is cleared before the directory goes; otherwise fonts
  // loaded later would be cached there.
  font_cache::SetDirectory({});
  std::filesystem::remove_all(dir);
}

// Atlases baked ahead (at build time) are read first and not copied into the cache.
TEST_F(RenderTest, ShippedFontAtlasesAreReadBeforeTheCache) {
  const std::filesystem::path shipped = ::testing::TempDir() + "/bh_fonts_shipped";
  const std::filesystem::path cache = ::testing::TempDir() + "/bh_fonts_cache";
  std::filesystem::remove_all(shipped);
  std::filesystem::remove_all(cache);
  uint64_t key = 0;
  BakedFont baked;
  // Fills in both the key that names the atlas and the atlas itself; Write below needs them as a
  // pair.
  ASSERT_TRUE(font_cache::BakeFile(Font::kDefaultPath, FontOptions{}, key, baked));
  // Write stores into the current cache directory, so the shipped folder takes that role for a
  // moment to get its file.
  font_cache::SetDirectory(shipped);
  ASSERT_TRUE(font_cache::Write(key, baked));
  // The checks below still read `baked`, so they count on a failed call leaving it as it was.
  EXPECT_FALSE(font_cache::BakeFile("no/such/font.ttf", FontOptions{}, key, baked));

  font_cache::SetShippedDirectory(shipped);
  font_cache::SetDirectory(cache);
  const std::unique_ptr<Font> font = Font::Load(Font::kDefaultPath);
  ASSERT_NE(font, nullptr);
  // The cache folder was removed above and is created only when something is written, so its
  // absence shows that nothing was.
  EXPECT_FALSE(std::filesystem::exists(cache)) << "a shipped atlas is not baked or copied again";
  EXPECT_EQ(font->Atlas().Height(), baked.atlasHeight);
  const auto g = std::find_if(baked.glyphs.begin(), baked.glyphs.end(),
                              [](const Font::Glyph& glyph) { return glyph.codepoint == 'g'; });
  ASSERT_NE(g, baked.glyphs.end());
  EXPECT_EQ(font->Find('g').u0, g->u0);
  // Another font is not shipped: it is baked and kept in the cache.
  ASSERT_NE(Font::Load(Font::kDefaultBoldPath), nullptr);
  // Only the bold font is in there; the regular one came from the shipped folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), {}), 1);
  font_cache::SetShippedDirectory({});
  font_cache::SetDirectory({});
  std::filesystem::remove_all(shipped);
  std::filesystem::remove_all(cache);
}

TEST_F(RenderTest, GlObjectsOfAnOldContextNeverTouchANewOne) {
  // Held in an optional so that it can outlive its context and be destroyed at a chosen moment.
  std::optional<Texture> old = Texture::FromImage(PixelImage(2, 2, {1, 2, 3, 255}));
  const GLuint oldId = old->Id();
  // The fixture's meshes belong to the old context, so they are released while it still exists.
  box_ = GpuMesh();
  plane_ = GpuMesh();
  // From here on context_ and renderer_ dangle, which is why the rest of the test goes through
  // test::Context(). The next SetUp fetches new pointers.
  test::RecreateContext();
  ASSERT_NE(test::Context(), nullptr);
  // Make textures in the new context until one reuses the old name (how high it is depends
  // on what the tests before made in the old context).
  std::vector<Texture> fresh;
  // All the new textures are kept, since deleting one would free its name to be handed out again
  // and the loop might never advance. The limit of 1024 ends the search on a driver that does not
  // reuse names, and the check after it reports that.
  while (fresh.size() < 1024 && (fresh.empty() || fresh.back().Id() != oldId)) {
    fresh.push_back(Texture::FromImage(PixelImage(1, 1, {4, 5, 6, 255})));
  }
  ASSERT_EQ(fresh.back().Id(), oldId) << "the driver never reused the name";
  old.reset();  // must not delete the new texture of the same name
  EXPECT_EQ(glIsTexture(fresh.back().Id()), GL_TRUE);
}

// --- Font metrics -----------------------------------------------------------------------

TEST_F(RenderTest, FontMeasuresLinesAndScalesWithSize) {
  const Font* font_ = test::SharedFont();
  ASSERT_NE(font_, nullptr) << "the default font is missing";
  const Font& f = *font_;
  // Empty text has no height either, unlike a blank line between others.
  EXPECT_EQ(f.MeasureText("", 32), Vector2(0, 0));
  EXPECT_GT(f.LineWidth("AB", 32), f.LineWidth("A", 32));
  // Metrics scale in proportion to the size; the tolerance covers float rounding only.
  EXPECT_NEAR(f.LineWidth("Brickhaul", 64), 2 * f.LineWidth("Brickhaul", 32), 1e-3f);
  // The width is that of the widest line and the height one line height per line, two here.
  const Vector2 two = f.MeasureText("a\nbbb", 20);
  EXPECT_FLOAT_EQ(two.x, f.LineWidth("bbb", 20));
  EXPECT_FLOAT_EQ(two.y, 2 * f.LineHeight(20));
  EXPECT_GT(f.Ascent(20), f.Descent(20));
  EXPECT_GT(f.Descent(20), 0);
  // "×" decodes to its own glyph; a code point the atlas lacks falls back to '?'.
  EXPECT_EQ(f.Find(0xD7).codepoint, 0xD7u);
  // Two UTF-8 bytes must decode to the single code point 0xD7 before the lookup; its width differs
  // from that of '?', so a fallback would be noticed.
  EXPECT_NE(f.LineWidth("\xC3\x97", 32), f.LineWidth("?", 32));
  EXPECT_EQ(f.Find(0x4E2D).codepoint, static_cast<uint32_t>('?'));
  // Three bytes form one missing character and give one '?', not three.
  EXPECT_FLOAT_EQ(f.LineWidth("\xE4\xB8\xAD", 32), f.LineWidth("?", 32));
  // Kerning draws A and V together, so the pair is narrower than the sum of the two letters.
  EXPECT_LT(f.LineWidth("AV", 32), f.LineWidth("A", 32) + f.LineWidth("V", 32)) << "kerning";
}

}  // namespace
}  // namespace engine
