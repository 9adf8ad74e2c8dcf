// Templates and scenes built from files: fields, placement, references inside and outside
// the tree, copies, overrides, and the write → load round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/scene_manager.h"
#include "engine/scene/tree_writer.h"
#include "tests/engine/scene/content_fixture.h"

namespace scenetest {
namespace {

using engine::GameObject;
using engine::Vector3;

// The references are chosen to cover both directions. The root's TestCar comes before the children
// it names, so its targets do not exist yet when the file is read in order, while the TestCar on
// WheelFR points back up to the root. Paths start with the root's own name, as in "Car/Axle". The
// wheels list ends in a null on purpose, and one entry names its component while the other leaves
// it to the field's type.
const char* const kCar = R"({"template": {
  "name": "Car",
  "position": [1, 2, 3],
  "rotation": {"euler": [0, 90, 0]},
  "scale": [2, 2, 2],
  "components": [{"type": "TestCar", "fields": {
    "wheelsRadius": 0.75, "label": "red", "gears": 6, "tint": "#ff000080", "offset": [0, 1, 0],
    "wheel": {"ref": "Car/Axle/WheelFL"},
    "body": {"ref": "Car/Body"},
    "mount": {"ref": "Car/Axle"},
    "motor": {"ref": "Car/Body", "component": "TestBigMotor"},
    "wheels": [{"ref": "Car/Axle/WheelFL"}, {"ref": "Car/Axle/WheelFR", "component": "TestWheel"}, null],
    "input": {"asset": "data/input"},
    "cargo": {"template": "templates/crate"}}}],
  "children": [
    {"name": "Body", "active": false,
     "components": [{"type": "TestBigMotor", "fields": {"power": 300, "turbo": 2.5}}]},
    {"name": "Axle", "position": [0, -0.5, 0], "children": [
      {"name": "WheelFL", "components": [{"type": "TestWheel", "fields": {"radius": 0.4}}]},
      {"name": "WheelFR", "components": [
        {"type": "TestWheel", "enabled": false, "fields": {"radius": 0.45, "spin": true}},
        {"type": "TestCar", "fields": {"body": {"ref": "Car"}, "wheel": {"ref": "Car/Axle/WheelFL"}}}]}]}]}})";

const char* const kCrate =
    R"({"template": {"name": "Crate", "components": [{"type": "TestProbe", "fields": {"value": 7}}]}})";
const char* const kInput =
    R"({"asset": "TestInput", "name": "Input", "fields": {"sensitivity": 2.5}})";

// Puts the car, its crate and its input asset on disk for the tests, and holds the check that is
// run on the template, on its copies and on the reloaded tree alike.
class TreeLoadingTest : public ContentTest {
 protected:
  // The base constructor has already made the folder and set it as the store's root. Only files
  // are written here; a template is built when a test loads it.
  TreeLoadingTest() {
    Write("templates/car", kCar);
    Write("templates/crate", kCrate);
    Write("data/input", kInput);
  }
  // Paths here are relative to `root` and leave out its name: "Axle/WheelFL", where the JSON says
  // "Car/Axle/WheelFL". A path that leads nowhere gives null.
  GameObject* Path(GameObject& root, const char* path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  /// Checks the car tree under `car`: fields as in kCar, internal references into `car`.
  void ExpectCar(GameObject& car) {
    GameObject* body = Path(car, "Body");
    GameObject* axle = Path(car, "Axle");
    GameObject* fl = Path(car, "Axle/WheelFL");
    GameObject* fr = Path(car, "Axle/WheelFR");
    // A failed ASSERT leaves only this helper, not the test that called it. It guards the
    // dereferences below.
    ASSERT_TRUE(body && axle && fl && fr);
    EXPECT_FALSE(body->activeSelf());
    EXPECT_EQ(axle->transform().localPosition(), Vector3(0, -0.5f, 0));

    auto* c = car.GetComponent<TestCar>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->wheelsRadius, 0.75f);
    EXPECT_EQ(c->label, "red");
    EXPECT_EQ(c->gears, 6);
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, so 128/255, about 0.502.
    EXPECT_NEAR(c->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(c->offset, Vector3(0, 1, 0));
    // Comparing pointers with objects found under `car` is what proves the wiring: a copy whose
    // reference still led to the template would have equal field values but fail here.
    EXPECT_EQ(c->wheel.Get(), fl->GetComponent<TestWheel>());
    EXPECT_EQ(c->body.Get(), body);
    EXPECT_EQ(c->mount.Get(), &axle->transform());
    // The field is a Ref<TestMotor>, yet the file names the derived TestBigMotor, so this also
    // covers a reference through a base type.
    EXPECT_EQ(c->motor.Get(), body->GetComponent<TestBigMotor>());
    ASSERT_EQ(c->wheels.size(), 3u);
    EXPECT_EQ(c->wheels[0].Get(), fl->GetComponent<TestWheel>());
    EXPECT_EQ(c->wheels[1].Get(), fr->GetComponent<TestWheel>());
    // The null entry keeps its place in the list instead of being dropped, so the size stays 3.
    EXPECT_EQ(c->wheels[2], nullptr);
    ASSERT_NE(c->input.Get(), nullptr);
    EXPECT_EQ(store().PathOf(*c->input.Get()), "data/input");
    EXPECT_FLOAT_EQ(c->input->sensitivity, 2.5f);
    // The cargo is the crate template itself, not an instance of it; loading the path again
    // returns the same cached object.
    EXPECT_EQ(c->cargo.Get(), engine::Assets::LoadTemplate("templates/crate"));

    auto* frWheel = fr->GetComponent<TestWheel>();
    EXPECT_FALSE(frWheel->enabled());
    EXPECT_TRUE(frWheel->spin);
    EXPECT_FLOAT_EQ(frWheel->radius, 0.45f);
    // WheelFR carries both a TestWheel and a TestCar. The second one checks references from a
    // child up to the root and across to a sibling.
    auto* back = fr->GetComponent<TestCar>();
    EXPECT_EQ(back->body.Get(), &car);
    EXPECT_EQ(back->wheel.Get(), fl->GetComponent<TestWheel>());
  }
};

TEST_F(TreeLoadingTest, TemplateLoadsFieldsPlacementAndReferencesBeforeAndAfter) {
  GameObject* car = engine::Assets::LoadTemplate("templates/car");
  ASSERT_NE(car, nullptr) << ::testing::PrintToString(log().Texts());
  EXPECT_TRUE(car->isTemplate());
  EXPECT_FALSE(car->activeInHierarchy());
  EXPECT_EQ(car->scene(), engine::kKeptScene);
  EXPECT_EQ(car->transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_NEAR(car->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(car->transform().localScale(), Vector3(2, 2, 2));
  ExpectCar(*car);
  // Templates are never awakened, so the count stays 0 although all fields are filled.
  EXPECT_EQ(car->GetComponent<TestCar>()->awakeCalls, 0);
  // Cached: the same root, and the data asset is shared.
  EXPECT_EQ(engine::Assets::LoadTemplate("templates/car"), car);
  EXPECT_EQ(car->GetComponent<TestCar>()->input.Get(),
            engine::Assets::Load<TestInput>("data/input"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(TreeLoadingTest, TwoCopiesOfALoadedTemplateAreIndependentWithRemappedReferences) {
  GameObject* car = engine::Assets::LoadTemplate("templates/car");
  ASSERT_NE(car, nullptr);
  GameObject* a = world().Instantiate(*car);
  GameObject* b = world().Instantiate(*car);
  ASSERT_TRUE(a && b);
  // Both copies are made before either is checked, so the second Instantiate cannot have disturbed
  // the first unnoticed.
  ExpectCar(*a);
  ExpectCar(*b);
  auto* ca = a->GetComponent<TestCar>();
  auto* cb = b->GetComponent<TestCar>();
  EXPECT_NE(ca->wheel.Get(), cb->wheel.Get());
  EXPECT_EQ(ca->input.Get(), cb->input.Get());  // outside the tree: kept
  EXPECT_EQ(ca->cargo.Get(), cb->cargo.Get());
  // Writes through one copy's reference, then reads the other copy and the template through
  // theirs; both must still show the 0.4 from the file.
  ca->wheel->radius = 9;
  EXPECT_FLOAT_EQ(cb->wheel->radius, 0.4f);
  EXPECT_FLOAT_EQ(car->GetComponent<TestCar>()->wheel->radius, 0.4f);
  // Copies are live: Awake ran once, with the copied wiring in place.
  EXPECT_EQ(ca->awakeCalls, 1);
  EXPECT_FLOAT_EQ(ca->awakeWheelRadius, 0.4f);
  // Three entries, one of them null, so Awake counts 2. A radius of -1 above would mean that Awake
  // ran before the wheel reference was set.
  EXPECT_EQ(ca->awakeWheelCount, 2u);
  EXPECT_TRUE(ca->awakeSawMotor);
}

// Compares JSON values, numbers within `eps`.
bool Near(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b, double eps = 1e-4) {
  // Must come before the type check: JSON keeps integers and floating-point numbers as different
  // types, so 2 and 2.0 would otherwise count as unequal.
  if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= eps;
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    // The sizes are already known to be equal and keys are unique, so looking up the keys of `a`
    // in `b` is enough. The order of the keys does not matter.
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !Near(it.value(), b[it.key()], eps)) return false;
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!Near(a[i], b[i], eps)) return false;
    return true;
  }
  // Strings, booleans and null are compared exactly.
  return a == b;
}

TEST_F(TreeLoadingTest, WrittenTreeLoadsBackWithEqualFieldsAndItsOwnReferences) {
  GameObject* car = engine::Assets::LoadTemplate("templates/car");
  ASSERT_NE(car, nullptr);
  // Taken before the save, as the yardstick for the reloaded tree further down.
  const nlohmann::ordered_json written = engine::WriteObjectTree(*car);
  // References inside the tree are paths; outside it, template and asset paths.
  const auto& fields = written["components"][0]["fields"];
  // The writer adds the component's type although kCar leaves it out for this field. The
  // references to a Transform and to a GameObject below carry the path alone.
  EXPECT_EQ(fields["wheel"],
            nlohmann::ordered_json({{"ref", "Car/Axle/WheelFL"}, {"component", "TestWheel"}}));
  EXPECT_EQ(fields["mount"], nlohmann::ordered_json({{"ref", "Car/Axle"}}));
  EXPECT_EQ(fields["body"], nlohmann::ordered_json({{"ref", "Car/Body"}}));
  EXPECT_EQ(fields["input"], nlohmann::ordered_json({{"asset", "data/input"}}));
  EXPECT_EQ(fields["cargo"], nlohmann::ordered_json({{"template", "templates/crate"}}));
  EXPECT_TRUE(fields["wheels"][2].is_null());

  // Saved under a second path, because loading "templates/car" again would return the cached
  // object and never read the written file.
  ASSERT_TRUE(engine::SaveTemplate(*car, "templates/car2"));
  GameObject* again = engine::Assets::LoadTemplate("templates/car2");
  ASSERT_NE(again, nullptr) << ::testing::PrintToString(log().Texts());
  ASSERT_NE(again, car);
  ExpectCar(*again);
  EXPECT_NEAR(again->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_TRUE(Near(engine::WriteObjectTree(*again), written))
      << engine::WriteObjectTree(*again).dump() << "\n"
      << written.dump();
  EXPECT_TRUE(Errors().empty());
}

TEST_F(TreeLoadingTest, ReferenceOutsideTheWrittenTreeIsWrittenAsNullWithAWarning) {
  // Both objects are made without a parent, so Other lives in the same world but not under Lone,
  // the root of the written tree.
  GameObject* lone = Make("Lone");
  GameObject* other = Make("Other");
  auto* car = lone->AddComponent<TestCar>();
  car->body = other;
  // This asset was created in code rather than loaded from a file, so there is no asset path to
  // write and the field becomes null as well.
  car->input = engine::Assets::Create<TestInput>("made in code");
  const auto written = engine::WriteObjectTree(*lone);
  EXPECT_TRUE(written["components"][0]["fields"]["body"].is_null());
  EXPECT_TRUE(written["components"][0]["fields"]["input"].is_null());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning,
                             "scene: cannot write the reference Lone: TestCar.body to Other: it is "
                             "outside the written tree"));
}

TEST_F(TreeLoadingTest, ReferenceToAnObjectHiddenByAnEarlierNamesakeIsWrittenWithAWarning) {
  GameObject* root = Make("Root");
  Make("Twin", root);
  // Both twins have the path Root/Twin, and a lookup by path finds the earlier one. The reference
  // to the second is still written as that path, so the warning is the only sign that it would
  // load as the first.
  GameObject* second = Make("Twin", root);
  root->AddComponent<TestCar>()->body = second;
  const auto written = engine::WriteObjectTree(*root);
  EXPECT_EQ(written["components"][0]["fields"]["body"],
            nlohmann::ordered_json({{"ref", "Root/Twin"}}));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning,
                             "scene: the reference Root: TestCar.body names Root/Twin, which an "
                             "earlier object of the same name hides"));
}

TEST_F(TreeLoadingTest, SceneInstancesTakeOverridesAndReferencesIntoTheirInsides) {
  // A key in "set" reads <path>:<component>.<field>, with the path relative to the instance:
  // "Axle/WheelFR:TestWheel.radius" reaches a grandchild, and an empty path, as in
  // ":TestCar.label", means the instance's root. Driver refers to Red, which comes later in the
  // file, and Red's override refers back to Driver, so neither order of building alone could
  // resolve both. The third object gives no name and is inactive.
  Write("scenes/yard", R"({"scene": "yard", "objects": [
    {"name": "Driver", "components": [{"type": "TestCar", "fields": {
       "wheel": {"ref": "Red/Axle/WheelFR"}, "body": {"ref": "Red"}}}]},
    {"template": "templates/car", "name": "Red", "position": [5, 0, 0], "set": {
       "Axle/WheelFR:TestWheel.radius": 0.9, ":TestCar.label": "override",
       "Body:TestBigMotor.power": 1, ":TestCar.body": {"ref": "Driver"}}},
    {"template": "templates/car", "active": false,
     "components": [{"type": "TestProbe"}], "children": [{"name": "Extra"}]}]})");
  // Takes the bare scene name; the file lies under scenes/.
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("yard"))
      << ::testing::PrintToString(log().Texts());

  GameObject* driver = world().Find("Driver");
  GameObject* red = world().Find("Red");
  ASSERT_TRUE(driver && red);
  auto* redCar = red->GetComponent<TestCar>();
  EXPECT_EQ(driver->GetComponent<TestCar>()->wheel.Get(),
            Path(*red, "Axle/WheelFR")->GetComponent<TestWheel>());
  EXPECT_FLOAT_EQ(Path(*red, "Axle/WheelFR")->GetComponent<TestWheel>()->radius, 0.9f);
  EXPECT_EQ(driver->GetComponent<TestCar>()->body.Get(), red);
  EXPECT_EQ(redCar->label, "override");
  // The override replaces the template's reference to its own Body with an object outside the
  // instance. The wheel below is not overridden and must lead into Red, not into the template.
  EXPECT_EQ(redCar->body.Get(), driver);
  EXPECT_EQ(redCar->wheel.Get(), Path(*red, "Axle/WheelFL")->GetComponent<TestWheel>());
  EXPECT_EQ(Path(*red, "Body")->GetComponent<TestBigMotor>()->power, 1);
  EXPECT_EQ(red->transform().localPosition(), Vector3(5, 0, 0));
  EXPECT_EQ(red->transform().localScale(), Vector3(2, 2, 2));  // from the template
  EXPECT_TRUE(red->activeInHierarchy());
  EXPECT_FALSE(red->isTemplate());

  // The template itself is untouched.
  GameObject* tmpl = engine::Assets::LoadTemplate("templates/car");
  // Red's radius was set to 0.9 and its label to "override"; the template still has the 0.45 and
  // "red" of kCar, so the overrides went to the copy only.
  EXPECT_FLOAT_EQ(Path(*tmpl, "Axle/WheelFR")->GetComponent<TestWheel>()->radius, 0.45f);
  EXPECT_EQ(tmpl->GetComponent<TestCar>()->label, "red");

  // The roots come in file order, so index 2 is the unnamed instance, which world().Find is not
  // needed for. It takes the name "Car" from its template.
  auto roots = world().RootObjects(world().activeScene());
  ASSERT_EQ(roots.size(), 3u);
  GameObject* third = roots[2];
  EXPECT_EQ(third->Name(), "Car");
  EXPECT_FALSE(third->activeSelf());
  // The entry's own components and children are added to those of the template: TestProbe and
  // Extra stand beside the copied Axle/WheelFL.
  EXPECT_NE(third->GetComponent<TestProbe>(), nullptr);
  EXPECT_NE(Path(*third, "Extra"), nullptr);
  EXPECT_NE(Path(*third, "Axle/WheelFL"), nullptr);
}

TEST_F(TreeLoadingTest, TemplateVariantCopiesAnotherTemplateWithOverrides) {
  // The variant's root is itself a template instance. Its "set" also names Lid, a child that this
  // same entry adds, so the override only works if the children exist before it is applied.
  Write("templates/bigCrate",
        R"({"template": {"template": "templates/crate", "name": "BigCrate", "scale": [3, 3, 3],
            "set": {":TestProbe.value": 9, ":Transform.position": [0, 1, 0],
                    "Lid:Transform.rotation": {"euler": [0, 90, 0]}},
            "children": [{"name": "Lid", "position": [0, 2, 0]}]}})");
  GameObject* big = engine::Assets::LoadTemplate("templates/bigCrate");
  ASSERT_NE(big, nullptr) << ::testing::PrintToString(log().Texts());
  EXPECT_TRUE(big->isTemplate());
  EXPECT_EQ(big->scene(), engine::kKeptScene);
  EXPECT_EQ(big->Name(), "BigCrate");
  EXPECT_EQ(big->GetComponent<TestProbe>()->value, 9);
  EXPECT_EQ(Path(*big, "Lid")->isTemplate(), true);
  // Placement overrides move the root and a child; what they do not name is kept.
  EXPECT_EQ(big->transform().localPosition(), Vector3(0, 1, 0));
  EXPECT_EQ(big->transform().localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(Path(*big, "Lid")->transform().localPosition(), Vector3(0, 2, 0));
  // glm takes this angle from an arcsine, which is steep near 90 degrees and magnifies rounding,
  // hence the wider tolerance.
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(Path(*big, "Lid")->transform().localRotation()).y),
              90.0f, 0.01f);
  // The source crate keeps its 7 while the variant has 9. It also stays loaded, so it is one of
  // the two roots counted below, next to BigCrate.
  EXPECT_EQ(engine::Assets::LoadTemplate("templates/crate")->GetComponent<TestProbe>()->value, 7);
  // Building the variant left nothing else at the top level of the kept scene.
  EXPECT_EQ(world().RootObjects(engine::kKeptScene).size(), 2u);
  EXPECT_TRUE(Events().empty());  // templates get no lifecycle calls
}

TEST_F(TreeLoadingTest, ContainedTemplateMayReferToTheTemplateBeingBuilt) {
  // The two files form a loop: Shelf contains an instance of Slot, and Slot's cargo names Shelf.
  // Loading Shelf therefore reaches a reference to Shelf while it is still being built, which must
  // resolve to that unfinished object rather than start a second build.
  Write("templates/shelf", R"({"template": {"name": "Shelf", "children": [
      {"template": "templates/slot"}]}})");
  Write("templates/slot", R"({"template": {"name": "Slot", "components": [
      {"type": "TestCar", "fields": {"cargo": {"template": "templates/shelf"}}}]}})");
  GameObject* shelf = engine::Assets::LoadTemplate("templates/shelf");
  ASSERT_NE(shelf, nullptr) << ::testing::PrintToString(log().Texts());
  GameObject* slot = engine::Assets::LoadTemplate("templates/slot");
  EXPECT_EQ(slot->GetComponent<TestCar>()->cargo.Get(), shelf);
  // Shelf lies outside Slot's tree, so the copy of Slot inside it keeps the reference unchanged,
  // and the cargo leads to the template that contains it.
  EXPECT_EQ(Path(*shelf, "Slot")->GetComponent<TestCar>()->cargo.Get(), shelf);
}

}  // namespace
}  // namespace scenetest
