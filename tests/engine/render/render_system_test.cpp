// The render system drawing scenes made of components into the shared offscreen context.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "tests/engine/render/render_test_env.h"
#include "tests/engine/render/temp_content.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

using test::ColorDistance;
using test::Expected;

// Draws small scenes into an offscreen context and checks the pixels and the frame figures that
// come back. A test installs the render system, makes a camera, adds objects and calls Draw, which
// renders one frame and reads the image. The camera's own projection then tells which pixel shows
// a given world point, so tests state places in world units instead of pixel numbers. Install has
// to come before a draw, and the camera before a pixel or sky lookup. Materials are mostly unlit,
// so a pixel can be compared with the plain colour.
const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

// Holds what one test shares between its helpers. The context comes from outside and is used by
// other tests too, while the World, its render system and the camera belong to this test.
class RenderSystemTest : public testkit::WorldTest {
 protected:
  void SetUp() override {
    // Comes first because the lines after it use the context.
    BH_REQUIRE_GL();
    context_ = test::Context();
    // PixelAt takes screen points as pixel indices, which works while the screen and the context
    // have the same size.
    InputSystem::Install(world()).SetScreenSize(context_->Width(), context_->Height());
  }

  // Adds a check for GL errors to each test, including those that never look at the log. gtest
  // also calls this when SetUp stopped early, so it reads the log and leaves context_ alone.
  void TearDown() override {
    for (const std::string& t : log().Texts()) {
      EXPECT_TRUE(t.rfind("render: GL error", 0) != 0) << t;
    }
  }

  // Sets system_, which Draw and the tests dereference. Renderers that are already enabled are
  // picked up, so objects may be made before or after this call.
  RenderSystem& Install() {
    RendererOptions options;
    options.shadowMapSize = 512;
    system_ = RenderSystem::Install(world(), *context_, options);
    EXPECT_NE(system_, nullptr);
    return *system_;
  }

  // A main camera at `position` looking at `target`, and a sun.
  Camera& MakeCamera(const Vector3& position, const Vector3& target) {
    GameObject* go = Make("Camera");
    // LookRotation takes a direction, so the target must differ from the position.
    go->transform().SetPositionAndRotation(position, math::LookRotation(target - position));
    camera_ = go->AddComponent<Camera>();
    GameObject* sun = Make("Sun");
    sun->transform().SetRotation(math::Euler(50, 30, 0));
    sun->AddComponent<Light>();
    return *camera_;
  }

  // Unlit keeps the sun's light and shadows out of the colour, which lets tests expect the exact
  // value within a small tolerance.
  Material* Unlit(const char* name, Color color, const char* texture = "") {
    auto* m = Assets::Create<Material>(name);
    m->color = color;
    m->unlit = true;
    m->texture = texture;
    return m;
  }

  // Leaves the mesh name at its default; tests that need another shape set r->mesh before drawing.
  MeshRenderer* MakeBox(const char* name, const Vector3& position, Material* material,
                        const Vector3& scale = {1, 1, 1}) {
    GameObject* go = Make(name);
    go->transform().SetPosition(position);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->sharedMaterial = material;
    return r;
  }

  // Warning and error lines (the context's first creation logs an information line).
  std::vector<std::string> Problems() {
    std::vector<std::string> out;
    for (const LogLine& line : log().Lines())
      if (line.level != LogLevel::Info) out.push_back(line.text);
    // Callers check this for emptiness or an exact count, which the information line would upset.
    return out;
  }

  PixelImage Draw() {
    // Calls the render system directly, so no World step runs and nothing in the scene moves
    // between two draws.
    system_->DrawFrame();
    return context_->ReadPixels();
  }

  // The pixel where the main camera sees `point`.
  Rgba8 PixelAt(const PixelImage& image, const Vector3& point) {
    // The pixel shows the nearest surface on the line to the point, so the centre of a box gives
    // the colour of the face in front of it. Points outside the picture are clamped to its edge,
    // so a wrong position reads a border pixel, not memory outside the image.
    const Vector3 p = Camera::main()->WorldToScreenPoint(point);
    const int x = std::clamp(static_cast<int>(p.x), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, image.height - 1);
    return image.AtFromBottom(x, y);
  }

  // The sky gradient at pixel row `y` (from the bottom), as the sky shader makes it.
  Rgba8 SkyAt(int y) const {
    // Half a pixel is added to sample at the row's centre. The blend t * t * (3 - 2 * t) is flat
    // at both ends: a quarter of the way up, t = 0.25 gives 0.0625 * 2.5, about 0.16, of the top
    // colour.
    const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(context_->Height());
    return Expected(math::Lerp(camera_->skyBottom, camera_->skyTop, t * t * (3 - 2 * t)));
  }

  GraphicsContext* context_ = nullptr;
  RenderSystem* system_ = nullptr;
  // Set by MakeCamera and null until then; SkyAt depends on it.
  Camera* camera_ = nullptr;
};

TEST_F(RenderSystemTest, BoxAppearsWhereTheCameraProjectsIt) {
  Install();
  MakeCamera({0, 4, -6}, {0, 0, 0});
  const Vector3 boxAt{1.5f, 0.5f, 0.5f};
  MakeBox("Box", boxAt, Unlit("Red", kRed));

  const PixelImage image = Draw();
  EXPECT_LE(ColorDistance(PixelAt(image, boxAt), Expected(kRed)), 2);
  EXPECT_EQ(system_->stats().meshes, 1);

  // Everything far from the box is sky: the whole top row and the left column.
  const Vector3 v = Camera::main()->WorldToViewportPoint(boxAt);
  // Guards the sky checks below: if the box were projected to the left, the left column would no
  // longer be free of it.
  EXPECT_GT(v.x, 0.5f) << "the box is right of centre";
  for (int x = 0; x < image.width; x += 16)
    EXPECT_LE(ColorDistance(image.AtFromBottom(x, image.height - 1), SkyAt(image.height - 1)), 3)
        << x;
  for (int y = 0; y < image.height; y += 16)
    EXPECT_LE(ColorDistance(image.AtFromBottom(2, y), SkyAt(y)), 3) << y;
}

TEST_F(RenderSystemTest, DisabledOrInactiveRendererDrawsNothing) {
  Install();
  MakeCamera({0, 4, -6}, {0, 0, 0});
  const Vector3 boxAt{0, 0.5f, 0};
  MeshRenderer* box = MakeBox("Box", boxAt, Unlit("Red", kRed));
  // The row is needed because the sky's colour depends on height: where the box is missing, the
  // pixel must match the gradient at that row.
  const int row = static_cast<int>(Camera::main()->WorldToScreenPoint(boxAt).y);

  box->SetEnabled(false);
  PixelImage image = Draw();
  EXPECT_LE(ColorDistance(PixelAt(image, boxAt), SkyAt(row)), 3);
  EXPECT_EQ(system_->stats().meshes, 0);

  box->SetEnabled(true);
  EXPECT_LE(ColorDistance(PixelAt(Draw(), boxAt), Expected(kRed)), 2);

  // Deactivating the object takes the renderer off the system's list altogether, which the count
  // shows.
  box->gameObject().SetActive(false);
  image = Draw();
  EXPECT_LE(ColorDistance(PixelAt(image, boxAt), SkyAt(row)), 3);
  EXPECT_EQ(system_->meshRendererCount(), 0u);
}

TEST_F(RenderSystemTest, RenderersRegisterWhileEnabled) {
  MakeCamera({0, 4, -6}, {0, 0, 0});
  Material* red = Unlit("Red", kRed);
  MeshRenderer* before = MakeBox("Before", {-1, 0.5f, 0}, red);
  MakeBox("Disabled", {1, 0.5f, 0}, red)->SetEnabled(false);
  // Installed after the objects on purpose: the system has to find renderers that were enabled
  // before it existed, and skip the disabled one.
  Install();
  EXPECT_EQ(system_->meshRendererCount(), 1u) << "enabled ones found at install";

  MeshRenderer* after = MakeBox("After", {0, 0.5f, 1}, red);
  // The count goes 1 + 2 = 3 here, then 2 once Before is destroyed and 1 once After is disabled,
  // each without a frame in between.
  MakeBox("Third", {0, 0.5f, -1}, red);
  EXPECT_EQ(system_->meshRendererCount(), 3u);
  world().DestroyImmediate(&before->gameObject());
  EXPECT_EQ(system_->meshRendererCount(), 2u);
  after->SetEnabled(false);
  EXPECT_EQ(system_->meshRendererCount(), 1u);
  system_->DrawFrame();
  EXPECT_EQ(system_->stats().meshes, 1);

  // The frame phase of the World draws too.
  after->SetEnabled(true);
  Step();
  // After and Third are left: Before was destroyed and Disabled was never enabled.
  EXPECT_EQ(system_->stats().meshes, 2);
  // A second Install returns the system that is already there, so callers may repeat it without
  // losing its state.
  EXPECT_EQ(RenderSystem::Install(world(), *context_), system_) << "one per World";
}

TEST_F(RenderSystemTest, MaterialCopyWithOffsetLeavesTheSharedOneAlone) {
  Install();
  MakeCamera({0, 0, -6}, {0, 0, 0});
  // Checker squares of one eighth; an offset of one square swaps the colours everywhere.
  Material* checker = Unlit("Checker", {1, 1, 1}, "checker");
  // Scale 1.6 puts the front faces at z = -0.8, towards the camera at z = -6. With centres at -1.2
  // and 1.2 the boxes stay 0.8 apart and do not hide each other.
  MeshRenderer* left = MakeBox("Left", {-1.2f, 0, 0}, checker, Vector3(1.6f));
  MeshRenderer* right = MakeBox("Right", {1.2f, 0, 0}, checker, Vector3(1.6f));
  PixelImage image = Draw();
  // The same spot on both front faces, away from square edges.
  const Vector3 spot{0.1f, 0.1f, -0.8f};
  // One eighth of the 1.6 wide face is 0.2, so an offset of 0.1 from the centre is the middle of a
  // square, as far from its edges as possible.
  const Rgba8 leftBefore = PixelAt(image, left->transform().position() + spot);
  const Rgba8 rightBefore = PixelAt(image, right->transform().position() + spot);
  EXPECT_LE(ColorDistance(leftBefore, rightBefore), 2);

  // material() gives the right box its own copy; setting the offset on checker itself would move
  // the squares on both boxes.
  right->material()->SetMainTextureOffset({0.125f, 0});
  image = Draw();
  const Rgba8 leftAfter = PixelAt(image, left->transform().position() + spot);
  const Rgba8 rightAfter = PixelAt(image, right->transform().position() + spot);
  EXPECT_LE(ColorDistance(leftAfter, leftBefore), 2) << "the shared material did not move";
  EXPECT_GE(ColorDistance(rightAfter, rightBefore), 40) << "the copy's squares moved";
  EXPECT_EQ(checker->textureOffset, Vector2(0, 0));
}

TEST_F(RenderSystemTest, ModelPartsDrawWithTheirOwnMaterials) {
  test::TempContent content;
  // The root is changed before the model name is first looked up, since the model and its blue
  // material both come from this folder.
  AssetStore::Of(world()).SetRoot(content.root());
  content.Write("materials/blue.json",
                R"({"asset": "Material", "fields": {"color": [0, 0, 1], "unlit": true}})");
  content.Write("models/twoTone.json", R"({"asset": "Model", "fields": {"parts": [
      {"primitive": "box", "position": [-1, 0, 0], "color": [1, 0, 0]},
      {"primitive": "box", "position": [1, 0, 0], "material": {"asset": "materials/blue"}}]}})");
  Install();
  MakeCamera({0, 3, -6}, {0, 0, 0});
  // White leaves the first part's red as it is, because a part without a material is drawn with
  // the renderer's. The second part brings its own and ignores the white.
  MeshRenderer* r = MakeBox("Model", {0, 0, 0}, Unlit("White", {1, 1, 1}));
  r->mesh = "models/twoTone";

  const PixelImage image = Draw();
  EXPECT_LE(ColorDistance(PixelAt(image, {-1, 0, 0}), Expected(kRed)), 2);
  EXPECT_LE(ColorDistance(PixelAt(image, {1, 0, 0}), Expected(kBlue)), 2);
  // One renderer counts as two here: the figure goes by the meshes drawn, and parts with different
  // materials are separate meshes.
  EXPECT_EQ(system_->stats().meshes, 2);
  EXPECT_TRUE(Problems().empty());
}

TEST_F(RenderSystemTest, UnknownMeshDrawsMagentaAndLogsOnce) {
  Install();
  MakeCamera({0, 3, -6}, {0, 0, 0});
  MeshRenderer* r = MakeBox("Crate", {0, 0, 0}, Unlit("Red", kRed));
  r->mesh = "models/nothingHere";
  const PixelImage image = Draw();
  // The second frame is there to show that a failed lookup is not logged again on each draw.
  Draw();
  // The box's red material is not used: magenta makes a missing mesh stand out in the picture.
  EXPECT_LE(ColorDistance(PixelAt(image, {0, 0, 0}), Expected({1, 0, 1})), 2);
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_EQ(Problems()[0].rfind("render: Crate: MeshRenderer.mesh: \"models/nothingHere\"", 0), 0u)
      << Problems()[0];
}

TEST_F(RenderSystemTest, OverlayMaterialDrawsOverTheMesh) {
  Install();
  MakeCamera({0, 3, -6}, {0, 0, 0});
  MeshRenderer* r = MakeBox("Box", {0, 0, 0}, Unlit("Red", kRed));
  Material* glow = Unlit("Glow", kGreen);
  // The overlay repeats the same mesh on top of the first drawing, so the green must win at equal
  // depth. Adding and removing take effect on the next frame.
  r->AddOverlayMaterial(*glow);
  EXPECT_LE(ColorDistance(PixelAt(Draw(), {0, 0, 0}), Expected(kGreen)), 2);
  r->RemoveOverlayMaterial(*glow);
  EXPECT_LE(ColorDistance(PixelAt(Draw(), {0, 0, 0}), Expected(kRed)), 2);
}

TEST_F(RenderSystemTest, OverlayPassRunsInsideTheFrame) {
  Install();
  MakeCamera({0, 3, -6}, {0, 0, 0});
  MakeBox("Box", {0, 0, 0}, Unlit("Red", kRed));
  int calls = 0;
  // The callback captures locals of this test by reference, so it must not outlive the test body;
  // the empty function set below takes it out again.
  system_->SetOverlayPass([&](Renderer& r, int width, int height, const Matrix4& view) {
    ++calls;
    EXPECT_EQ(width, context_->Width());
    EXPECT_EQ(height, context_->Height());
    EXPECT_EQ(view, camera_->viewMatrix());
    r.DrawRect2D({10, 10, 20, 20}, kBlue);
  });
  const PixelImage image = Draw();
  EXPECT_EQ(calls, 1);
  EXPECT_LE(ColorDistance(image.AtFromBottom(20, 20), Expected(kBlue)), 2);
  // The rectangle covers a corner, so the scene under the pass must still be visible at the
  // centre.
  EXPECT_LE(ColorDistance(PixelAt(image, {0, 0, 0}), Expected(kRed)), 2);
  // An empty function switches the pass off, and the next frame must no longer show the rectangle.
  system_->SetOverlayPass({});
  EXPECT_GT(ColorDistance(Draw().AtFromBottom(20, 20), Expected(kBlue)), 40);
}

TEST_F(RenderSystemTest, ParticlesAndLinesAreDrawn) {
  Install();
  MakeCamera({0, 3, -6}, {0, 0, 0});
  // Made inactive so that playOnAwake and the other fields are set before the particle system
  // wakes; activating it first would start it with its defaults.
  GameObject* fx = MakeInactive("Sparks");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // With no speed the particles stay at the origin, where the test samples them.
  ps->startSpeed = 0;
  ps->startSize = ps->endSize = 1.0f;
  ps->startColor = ps->endColor = kGreen;
  fx->SetActive(true);
  ps->Emit(5);

  GameObject* arrow = Make("Arrow");
  auto* line = arrow->AddComponent<LineRenderer>();
  line->positions = {{-2, 1, 0}, {0, 1, 0}, {2, 1, 0}};
  line->width = 0.4f;
  line->color = kBlue;

  const PixelImage image = Draw();
  // One quad for each of the 5 particles and one for each line segment: three points make two
  // segments.
  EXPECT_EQ(system_->stats().spriteQuads, 5 + 2);
  const Rgba8 centre = PixelAt(image, {0, 0, 0});
  EXPECT_GT(centre.g, centre.r + 100) << "the particles at the origin";
  // x = -1.5 lies on the first segment and clear of the particles, which reach about 0.5 from the
  // origin.
  const Rgba8 onLine = PixelAt(image, {-1.5f, 1, 0});
  EXPECT_LE(ColorDistance(onLine, Expected(kBlue)), 2);

  // Both sources are emptied in different ways, by clearing the particles and by disabling the
  // component, and neither may leave quads behind.
  ps->Clear();
  line->SetEnabled(false);
  Draw();
  EXPECT_EQ(system_->stats().spriteQuads, 0);
}

// The warm-up draws through the passes a scene uses and leaves nothing behind: the next frame
// is the picture it would have been without it, with no GL error.
TEST_F(RenderSystemTest, AWarmUpLeavesTheNextFrameAsItWouldBe) {
  Install();
  MakeCamera({0, 4, -6}, {0, 0, 0});
  MakeBox("Box", {0, 0.5f, 0}, Unlit("Red", kRed));
  GameObject* arrow = Make("Arrow");
  auto* line = arrow->AddComponent<LineRenderer>();
  line->positions = {{-2, 1, 0}, {2, 1, 0}};
  line->color = kBlue;
  const PixelImage before = Draw();
  // Kept as a copy, because the warm-up and the next frame overwrite the system's figures.
  const FrameStats drawn = system_->stats();

  system_->WarmUp();
  // The scene has a single box, so a count of four or more can't come from it.
  EXPECT_GE(system_->stats().meshes, 4) << "the warm-up's own meshes went through the renderer";
  EXPECT_GT(system_->stats().shadowCasters, 0) << "and through the shadow pass";
  const PixelImage after = Draw();
  EXPECT_EQ(system_->stats().meshes, drawn.meshes);
  int differing = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      differing += ColorDistance(before.AtFromBottom(x, y), after.AtFromBottom(x, y)) > 1;
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Problems().empty());
}

// A run that keeps only its last picture draws none of the frames before it, and the picture
// is the state the steps left.
TEST_F(RenderSystemTest, FramesNotDrawnStillEndInTheScreenshotOfTheirState) {
  Install();
  MakeCamera({0, 4, -6}, {0, 0, 0});
  MeshRenderer* box = MakeBox("Box", {0, 0.5f, 0}, Unlit("Red", kRed));
  Step(1.0f / 60);
  EXPECT_EQ(system_->stats().meshes, 1) << "frames are drawn by default";

  system_->SetDrawingFrames(false);
  // Disabling the box makes the check meaningful: had this frame been drawn, the count would have
  // dropped to 0.
  box->SetEnabled(false);
  Step(1.0f / 60);
  EXPECT_EQ(system_->stats().meshes, 1) << "the frame was not drawn: the last figures stand";
  box->SetEnabled(true);
  box->transform().SetPosition({1.5f, 0.5f, 0.5f});
  Step(1.0f / 60);
  const std::string path = ::testing::TempDir() + "/bh_render_system_kept.png";
  // Screenshot renders a frame of its own even while frame drawing is off; otherwise the file
  // would show the state of the first step.
  ASSERT_TRUE(system_->Screenshot(path));
  std::optional<PixelImage> shot = LoadImageFile(path);
  ASSERT_TRUE(shot);
  EXPECT_LE(ColorDistance(PixelAt(*shot, {1.5f, 0.5f, 0.5f}), Expected(kRed)), 2);
  // This point was on the front face of the box before it moved. The box now spans x from 1 to 2,
  // so the old place must show something other than red.
  EXPECT_GT(ColorDistance(PixelAt(*shot, {0, 0.5f, -0.5f}), Expected(kRed)), 2)
      << "the box is drawn where the steps left it";
  std::filesystem::remove(path);
}

TEST_F(RenderSystemTest, ScreenshotWritesTheFrame) {
  Install();
  MakeCamera({0, 4, -6}, {0, 0, 0});
  MakeBox("Box", {0, 0.5f, 0}, Unlit("Red", kRed));
  const std::string path = ::testing::TempDir() + "/bh_render_system_shot.png";
  // Removes a file left by an earlier run, which could otherwise pass for the new screenshot.
  std::filesystem::remove(path);
  ASSERT_TRUE(system_->Screenshot(path));
  std::optional<PixelImage> shot = LoadImageFile(path);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, context_->Width());
  EXPECT_EQ(shot->height, context_->Height());
  EXPECT_LE(ColorDistance(PixelAt(*shot, {0, 0.5f, 0}), Expected(kRed)), 2);
  std::filesystem::remove(path);
}

TEST_F(RenderSystemTest, WithoutACameraOnlyTheOverlayIsDrawn) {
  Install();
  MakeBox("Box", {0, 0, 0}, Unlit("Red", kRed));
  system_->DrawFrame();
  EXPECT_EQ(system_->stats().meshes, 0);
  // Culled is 0 as well: without a camera the box is not even tested against a view.
  EXPECT_EQ(system_->stats().culled, 0);
}

TEST_F(RenderSystemTest, ShippedContentRenders) {
  Install();
  MakeCamera({0, 6, -9}, {0, 0.5f, 0});
  // An empty material name leaves the renderer without a shared material, so the models bring
  // their own. The vehicle stands at y = 1 because its tracks reach about 1 below its origin.
  const struct {
    const char* name;
    const char* mesh;
    const char* material;
    Vector3 position;
  } scene[] = {{"Ground", "models/groundTile", "", {0, 0, 0}},
               {"Vehicle", "models/vehicle", "", {0, 1, 0}},
               {"Driver", "models/driver", "", {0, 1.42f, 0.4f}},
               {"Tree", "models/tree", "", {-3.5f, 0, 3}},
               {"Rock", "models/rock", "", {3, 0, 2}},
               {"Path", "plane", "sand", {0, 0.01f, -3}}};
  for (const auto& item : scene) {
    MeshRenderer* r = MakeBox(item.name, item.position, nullptr);
    r->mesh = item.mesh;
    if (*item.material) r->sharedMaterial = Materials::Shared(item.material);
  }
  const PixelImage image = Draw();
  // Each warning or error becomes its own failure with its text, so one run shows all the content
  // that has problems.
  for (const std::string& t : Problems())
    ADD_FAILURE() << t;
  EXPECT_GT(system_->stats().triangles, 500);
  // The cab's back wall is warm yellow.
  const Rgba8 cab = PixelAt(image, {0.3f, 1.35f, -0.05f});
  // Checked as loose ranges because light and shadow shift the exact colour; what makes it yellow
  // is red and green being high and blue well below green.
  EXPECT_GT(cab.r, 150);
  EXPECT_GT(cab.g, 100);
  EXPECT_LT(cab.b, cab.g - 60);
}

}  // namespace
}  // namespace engine
