// Model assets, mesh renderer bounds, materials and line renderers, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/asset_paths.h"
#include "engine/assets/asset_store.h"
#include "engine/core/transform.h"
#include "engine/render/builtin_textures.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "tests/engine/render/temp_content.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

// Checks how a renderer's mesh name turns into a primitive or a model, how materials are shared
// and copied, and how lines place their points, all without drawing. A test names a mesh, and
// asking the renderer for its bounds or mesh source resolves that name through the World's asset
// store. Tests that need their own JSON point the store at a temporary folder before the first
// lookup; the others read the shipped assets. The World's log is part of the result: good input
// leaves it empty, and a bad name adds one line however often it is asked for. Bounds are compared
// by distance, with room for float rounding.
void ExpectBounds(const Bounds& b, const Vector3& center, const Vector3& extents) {
  EXPECT_NEAR(math::Distance(b.center, center), 0.0f, 1e-4f) << math::ToString(b.center);
  EXPECT_NEAR(math::Distance(b.extents, extents), 0.0f, 1e-4f) << math::ToString(b.extents);
}

class ModelTest : public testkit::WorldTest {
 protected:
  // Redirects asset lookups of this World to content_. Call it before anything loads a file the
  // test wrote, because the paths in those files, such as "materials/blue", are resolved against
  // the same root.
  void UseTempContent() { AssetStore::Of(world()).SetRoot(content_.root()); }

  // Sets the mesh name but asks for nothing that depends on it, so a test can still reparent or
  // rename things before the first lookup and its log line.
  MeshRenderer* MakeRenderer(const std::string& name, const std::string& mesh) {
    GameObject* go = Make(name);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    return r;
  }

  // gtest builds a new fixture for each test, so files written here by one test are not seen
  // through another test's member.
  test::TempContent content_;
};

TEST_F(ModelTest, PrimitiveBoundsAreTheMeshBounds) {
  MeshRenderer* box = MakeRenderer("Box", "box");
  ExpectBounds(box->localBounds(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  MeshRenderer* plane = MakeRenderer("Plane", "plane");
  ExpectBounds(plane->localBounds(), {0, 0, 0}, {0.5f, 0, 0.5f});
  MeshRenderer* cylinder = MakeRenderer("Cylinder", "cylinder");
  // Compared with the generated vertices instead of fixed numbers, so the expected value follows
  // MakeCylinder if its shape changes.
  EXPECT_EQ(cylinder->localBounds(), ComputeBounds(MakeCylinder()));

  // World bounds add the transform to the local ones: half size 0.5 times scale (2, 4, 6) gives
  // extents (1, 2, 3), centred on the position.
  box->transform().SetPosition({2, 1, 0});
  box->transform().SetLocalScale({2, 4, 6});
  ExpectBounds(box->bounds(), {2, 1, 0}, {1, 2, 3});
}

TEST_F(ModelTest, ModelFileGivesMeshesAndBounds) {
  UseTempContent();
  content_.Write("materials/blue.json",
                 R"({"asset": "Material", "fields": {"color": [0, 0, 1], "unlit": true}})");
  content_.Write("models/pair.json", R"({"asset": "Model", "fields": {"parts": [
      {"primitive": "box", "position": [0, 1, 0], "scale": [2, 2, 2], "color": "#ff0000"},
      {"primitive": "box", "position": [3, 0.5, 0], "material": {"asset": "materials/blue"}},
      {"primitive": "sphere", "position": [0, 2.5, 0], "rotation": [0, 45, 0]}]}})");
  // The lookup runs on the first query, so both files must be written by the time meshSource is
  // called below.
  MeshRenderer* r = MakeRenderer("Pair", "models/pair");
  const Model* model = r->meshSource().model;
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(r->meshSource().primitive);
  // The union of the three parts. In x the first box spans -1 to 1 and the blue one 2.5 to 3.5, so
  // -1 to 3.5 gives centre 1.25 and extent 2.25. In y the boxes start at 0 and the sphere ends at
  // 3, giving 1.5 and 1.5. In z the scaled box is the widest, -1 to 1.
  ExpectBounds(r->localBounds(), {1.25f, 1.5f, 0}, {2.25f, 1.5f, 1.0f});

  // The parts without a material share one mesh; the blue one has its own.
  ASSERT_EQ(model->meshes().size(), 2u);
  EXPECT_EQ(model->meshes()[0].material, nullptr);
  ASSERT_NE(model->meshes()[1].material.Get(), nullptr);
  EXPECT_EQ(model->meshes()[1].material->color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(model->meshes()[0].mesh.TriangleCount(),
            MakeBox().TriangleCount() + MakeSphere().TriangleCount());
  EXPECT_TRUE(model->meshes()[0].mesh.Valid());
  // A part's "color" ends up in the vertex colours of the merged mesh, which is how parts of
  // different colours can share one mesh. The first vertex belongs to the first part, the red box.
  EXPECT_EQ(model->meshes()[0].mesh.colors.front(), (Color{1, 0, 0, 1}));

  // Changing the name re-resolves.
  r->mesh = "sphere";
  EXPECT_EQ(r->meshSource().model, nullptr);
  EXPECT_EQ(r->localBounds(), PrimitiveBounds(PrimitiveShape::Sphere));
  EXPECT_TRUE(log().Texts().empty());
}

TEST_F(ModelTest, BadPartIsOneLogLineNamingObjectAndField) {
  UseTempContent();
  content_.Write("models/bad.json", R"({"asset": "Model", "fields": {"parts": [
      {"primitive": "box"}, {"primitive": "cubee", "position": [0, 1, 0]}]}})");
  MeshRenderer* r = MakeRenderer("Crate", "models/bad");
  // The parent is set before the first query, so the log line can name the object by its full
  // path, "Yard/Crate".
  r->transform().SetParent(&Make("Yard")->transform());
  // Three queries in a row, of which just one may log: the failed lookup is remembered for this
  // name.
  const Bounds fallback = r->localBounds();
  r->bounds();
  r->meshSource();
  ASSERT_EQ(log().Texts().size(), 1u);
  EXPECT_EQ(log().Texts()[0],
            "render: Yard/Crate: MeshRenderer.mesh: \"models/bad\" is no primitive (box, "
            "cylinder, cone, sphere, plane, roundedBox) and no model: assets/models/bad.json: "
            "Model.parts: item 1: primitive: unknown primitive \"cubee\" (box, cylinder, cone, "
            "sphere, plane, roundedBox)");
  // After a failed lookup the bounds are those of a box, so callers still get a usable size, while
  // meshSource reports neither a primitive nor a model.
  EXPECT_EQ(fallback, PrimitiveBounds(PrimitiveShape::Box));
  EXPECT_FALSE(r->meshSource().primitive);
  EXPECT_EQ(r->meshSource().model, nullptr);
}

TEST_F(ModelTest, PartFormatErrors) {
  UseTempContent();
  content_.Write("models/extra.json",
                 R"({"asset": "Model", "fields": {"parts": [{"primitive": "box", "size": 2}]}})");
  content_.Write("models/nameless.json",
                 R"({"asset": "Model", "fields": {"parts": [{"position": [0, 1, 0]}]}})");
  content_.Write("models/badScale.json",
                 R"({"asset": "Model", "fields": {"parts": [{"primitive": "box", "scale": 2}]}})");
  AssetStore& store = AssetStore::Of(world());
  std::string error;
  // LoadAsset is called directly here, so the reason arrives in the error string without the
  // renderer's prefix. Items are counted from 0, and the message names the file, the field, the
  // item and then the key.
  EXPECT_EQ(store.LoadAsset("models/extra", Model::StaticType(), error), nullptr);
  EXPECT_EQ(error, "assets/models/extra.json: Model.parts: item 0: unknown key \"size\"");
  EXPECT_EQ(store.LoadAsset("models/nameless", Model::StaticType(), error), nullptr);
  EXPECT_EQ(error, "assets/models/nameless.json: Model.parts: item 0: primitive: missing");
  EXPECT_EQ(store.LoadAsset("models/badScale", Model::StaticType(), error), nullptr);
  // The 2 at the end is the value found in the file, not a count of numbers: "scale" takes a list
  // even when all three factors are equal.
  EXPECT_EQ(error,
            "assets/models/badScale.json: Model.parts: item 0: scale: expected a list of 3 "
            "numbers, got 2");
}

TEST_F(ModelTest, UnknownMeshNameIsLoggedOnce) {
  MeshRenderer* r = MakeRenderer("Thing", "cubee");
  r->bounds();
  r->bounds();
  ASSERT_EQ(log().Texts().size(), 1u);
  // rfind with start position 0 can match at the beginning and nowhere else, so this is a prefix
  // test that leaves the rest of the message open.
  EXPECT_EQ(
      log().Texts()[0].rfind("render: Thing: MeshRenderer.mesh: \"cubee\" is no primitive", 0), 0u)
      << log().Texts()[0];
  // A new name is looked up afresh even after a failure, and a valid one adds nothing to the log.
  r->mesh = "box";
  EXPECT_EQ(r->meshSource().primitive, PrimitiveShape::Box);
  EXPECT_EQ(log().Texts().size(), 1u);
}

TEST_F(ModelTest, ModelBuiltInCode) {
  auto* model = Assets::Create<Model>("code");
  // The part's values follow the order primitive, position, rotation, scale, colour, material.
  // Changes to parts show in meshes and bounds after Rebuild, so each edit here is followed by
  // one.
  model->parts.push_back({"cone", {0, 1, 0}, {0, 0, 0}, {2, 2, 2}, {0, 1, 0, 1}, nullptr});
  model->Rebuild();
  const uint32_t version = model->version();
  // The cone is centred on its own origin, so moving it up by 1 moves the centre to y = 1, and
  // scale 2 doubles the extents.
  ExpectBounds(model->localBounds(), {0, 1, 0},
               PrimitiveBounds(PrimitiveShape::Cone).extents * 2.0f);
  model->parts.push_back({"pyramid", {}, {}, {1, 1, 1}, {}, nullptr});
  model->Rebuild();
  // A rebuild raises the version even when a part was bad, so a holder of older geometry can tell
  // that it changed.
  EXPECT_GT(model->version(), version);
  EXPECT_TRUE(log().Contains(
      "render: model \"code\": parts[1].primitive: unknown primitive \"pyramid\" (box, "
      "cylinder, cone, sphere, plane, roundedBox)"));
  // The unknown part is left out and the cone stays: one bad entry in a model built in code does
  // not empty it. In a model file, by contrast, one bad part makes the whole load fail.
  EXPECT_EQ(model->meshes().size(), 1u);
}

TEST_F(ModelTest, ShippedModelsLoadWithTheirSizes) {
  const std::filesystem::path root = DefaultAssetRoot();
  int models = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "models")) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path relative = entry.path().lexically_relative(root);
    // Asset names are relative to the root, without extension and with forward slashes on each
    // platform: root/models/tree.json becomes "models/tree".
    const std::string path = (relative.parent_path() / relative.stem()).generic_string();
    std::string error;
    EXPECT_NE(AssetStore::Of(world()).LoadAsset(path, Model::StaticType(), error), nullptr)
        << error;
    ++models;
  }
  // Without a lower limit the loop would also pass over an empty folder.
  EXPECT_GE(models, 5);

  // Each call makes another object named after the mesh, so the sizes are measured through a
  // renderer, as a scene would get them.
  auto size = [&](const char* mesh) { return MakeRenderer(mesh, mesh)->localBounds().size(); };
  const Vector3 vehicle = size("models/vehicle");
  EXPECT_NEAR(vehicle.z, 3.0f, 0.2f) << "about 3 long";
  EXPECT_NEAR(vehicle.x, 2.0f, 0.2f) << "about 2 wide";
  EXPECT_NEAR(MakeRenderer("v", "models/vehicle")->localBounds().min().y, -1.0f, 0.05f)
      << "ride height 1: the tracks reach the ground";
  const Vector3 tree = size("models/tree");
  EXPECT_GE(tree.y, 4.0f);
  EXPECT_LE(tree.y, 6.0f);
  EXPECT_NEAR(size("models/brick").x, 0.45f, 0.05f);
  EXPECT_TRUE(log().Texts().empty());
}

TEST_F(ModelTest, ShippedMaterialsUseKnownTextures) {
  const std::filesystem::path root = DefaultAssetRoot();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "materials")) {
    const std::string name = entry.path().stem().string();
    Material* m = Materials::Shared(name);
    ASSERT_NE(m, nullptr) << name;
    if (!m->texture.empty()) {
      // A texture name must be one that MakeBuiltinTexture can make or a PNG below the asset root;
      // a material with no texture name is skipped.
      EXPECT_TRUE(MakeBuiltinTexture(m->texture) ||
                  std::filesystem::is_regular_file(root / (m->texture + ".png")))
          << name << ": " << m->texture;
    }
    ++count;
  }
  // These are checked by name because the loop above accepts whatever files it finds and would not
  // notice one that was removed or renamed.
  for (const char* needed : {"grass", "sand", "tracks", "vehicleYellow", "GlowLine"})
    EXPECT_TRUE(std::filesystem::exists(root / "materials" / (std::string(needed) + ".json")))
        << needed;
  EXPECT_GE(count, 5);
}

// ---------------------------------------------------------------------------------------------
// Materials

TEST_F(ModelTest, RendererCopyDoesNotChangeTheSharedMaterial) {
  auto* shared = Assets::Create<Material>("Tracks");
  shared->texture = "tracks";
  shared->color = {0.5f, 0.5f, 0.5f, 1};
  MeshRenderer* a = MakeRenderer("A", "box");
  MeshRenderer* b = MakeRenderer("B", "box");
  a->sharedMaterial = shared;
  b->sharedMaterial = shared;
  // Until material() is called, the renderer draws with the shared material itself and owns no
  // copy.
  EXPECT_EQ(a->drawnMaterial(), shared);

  // The first call makes the renderer's own copy and drawnMaterial switches to it. From then on,
  // edits through this pointer reach renderer A alone; B keeps drawing with the shared one.
  Material* own = a->material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(a->material(), own) << "made once";
  EXPECT_EQ(own->Name(), "Tracks (Instance)");
  EXPECT_EQ(own->texture, "tracks");
  EXPECT_EQ(own->color, shared->color);
  own->SetMainTextureOffset({0, 0.25f});

  EXPECT_EQ(a->drawnMaterial(), own);
  EXPECT_EQ(a->drawnMaterial()->mainTextureOffset(), Vector2(0, 0.25f));
  EXPECT_EQ(shared->mainTextureOffset(), Vector2(0, 0));
  EXPECT_EQ(b->drawnMaterial(), shared);
}

TEST_F(ModelTest, MaterialsLoadGivesACopyOfTheNamedMaterial) {
  // Load returns a separate copy that the caller may edit; Shared returns the material that others
  // use as well.
  Material* glow = Materials::Load("GlowLine");
  ASSERT_NE(glow, nullptr);
  Material* shared = Materials::Shared("GlowLine");
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(glow, shared);
  EXPECT_NE(Materials::Load("GlowLine"), glow) << "each call makes a new copy";
  EXPECT_EQ(glow->texture, shared->texture);

  // The glow texture goes by "_GlowTex"; the screen rectangle is a plain vector property.
  glow->SetTextureOffset("_GlowTex", {0.5f, -0.5f});
  EXPECT_EQ(glow->textureOffset, Vector2(0.5f, -0.5f));
  EXPECT_EQ(glow->GetTextureOffset("_GlowTex"), Vector2(0.5f, -0.5f));
  // A vector property that was not set reads as zero, so HasProperty is the way to tell unset from
  // zero.
  EXPECT_EQ(glow->GetVector("_ScreenBound"), Vector4(0.0f));
  glow->SetVector("_ScreenBound", {0.1f, 0.4f, 0.2f, 0.6f});
  EXPECT_EQ(glow->GetVector("_ScreenBound"), Vector4(0.1f, 0.4f, 0.2f, 0.6f));
  EXPECT_FALSE(shared->HasProperty("_ScreenBound"));
  // The offset given in the shipped material is still there, although the copy's was changed
  // above.
  EXPECT_EQ(shared->textureOffset, Vector2(1, -1));

  Material copy;
  // CopyTo must carry the properties set by name as well as the plain fields.
  glow->CopyTo(copy);
  EXPECT_EQ(copy.GetVector("_ScreenBound"), Vector4(0.1f, 0.4f, 0.2f, 0.6f));
  EXPECT_TRUE(log().Texts().empty());
}

TEST_F(ModelTest, MissingMaterialIsALogLine) {
  // The caller gets null and the log gets the reason, with the path that was tried.
  EXPECT_EQ(Materials::Load("Nope"), nullptr);
  ASSERT_EQ(log().Texts().size(), 1u);
  EXPECT_EQ(log().Texts()[0],
            "render: no material \"Nope\": assets/materials/Nope.json: file not found");
}

TEST_F(ModelTest, InstantiateCopiesEveryRendererField) {
  auto* glow = Assets::Create<Material>("Glow");
  auto* shared = Assets::Create<Material>("Shared");
  GameObject* original = Make("Original");
  auto* r = original->AddComponent<MeshRenderer>();
  r->mesh = "cone";
  r->color = {0.2f, 0.3f, 0.4f, 1};
  r->sharedMaterial = shared;
  r->castShadows = false;
  r->receiveShadows = false;
  r->AddOverlayMaterial(*glow);
  auto* copy = world().Instantiate(*r);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mesh, "cone");
  EXPECT_EQ(copy->color, r->color);
  // The pointers are equal: an instantiated renderer refers to the same material assets and does
  // not clone them.
  EXPECT_EQ(copy->sharedMaterial, shared);
  EXPECT_FALSE(copy->castShadows);
  EXPECT_FALSE(copy->receiveShadows);
  ASSERT_EQ(copy->overlayMaterials.size(), 1u);
  EXPECT_EQ(copy->overlayMaterials[0], glow);
  // The overlay list itself is copied, so removing an entry from the copy leaves the original's
  // list as it was.
  copy->RemoveOverlayMaterial(*glow);
  EXPECT_TRUE(copy->overlayMaterials.empty());
  EXPECT_EQ(r->overlayMaterials.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Lines

TEST_F(ModelTest, LinePositionsInLocalOrWorldSpace) {
  GameObject* go = Make("Arrow");
  auto* line = go->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {0, 0, 4});
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetRotation(math::Euler(0, 90, 0));

  std::vector<Vector3> points;
  // Points are in world space by default, so moving and turning the object after setting them has
  // no effect.
  line->WorldPositions(points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], Vector3(0, 0, 4));

  line->useWorldSpace = false;
  // The vector is refilled, not appended to: index 0 now holds the new first point.
  line->WorldPositions(points);
  EXPECT_NEAR(math::Distance(points[0], {1, 2, 3}), 0.0f, 1e-5f);
  // A yaw of 90 degrees turns +z into +x, so (0, 0, 4) becomes (4, 0, 0), and adding the position
  // (1, 2, 3) gives (5, 2, 3).
  EXPECT_NEAR(math::Distance(points[1], {5, 2, 3}), 0.0f, 1e-5f);
  // GetPosition returns the stored value whichever space is in use; the conversion happens in
  // WorldPositions.
  EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 4));
}

}  // namespace
}  // namespace engine
