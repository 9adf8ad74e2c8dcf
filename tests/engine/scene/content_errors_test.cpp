// Broken content: each class of error stops the load with one message naming the file, the
// object path and the field, and leaves no object, template or asset behind. A little
// fuzzing: truncated and mangled files never crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/content_fixture.h"

namespace scenetest {
namespace {

using ::testing::ElementsAre;

// One row is one broken scene and the exact log line it must produce. The texts are raw pointers,
// so rows should hold string literals, which outlive the test parameters copied from the table.
struct ErrorCase {
  // Also becomes the generated test's name through CaseName, so titles must stay distinct once
  // spaces turn into underscores. The test body compares this text to pick out the "too deep" row;
  // rename both together.
  const char* title;
  // A null has two uses: in "missing file" nothing is written at all, while in "too deep" the test
  // body builds the text itself.
  const char* scene;  // scenes/s; null: no file
  // The whole line including its "scene: " tag. It is matched in full, not as a part, so any
  // change of wording in the loader has to be repeated here.
  const char* message;
};

// Extra files every case can use.
const char* const kGoodTemplate =
    R"({"template": {"name": "Good", "components": [{"type": "TestProbe"}]}})";
// Valid on its own. It serves as the asset of the wrong type where a TestInput is expected, and as
// the file that is not a template.
const char* const kCatalog = R"({"asset": "TestCatalog", "fields": {"items": ["a"]}})";

// Positions in the messages can be checked by hand. The bad JSON row has 26 characters and ends
// inside its list, so the parser complains at column 27, one past the end. Entries without a name
// show as a zero-based index, such as [0]. Of the range rows, 3000000000 fits 64 bits but not 32,
// and 18446744073709551615 is 2^64 - 1, which would turn into -1 and pass as in range if it were
// squeezed into a signed 64-bit number first.
const ErrorCase kCases[] = {
    {"missing file", nullptr, "scene: assets/scenes/s.json: file not found"},
    {"bad JSON", R"({"objects": [{"name": "A"})",
     "scene: assets/scenes/s.json: bad JSON: parse error at line 1, column 27: syntax error "
     "while parsing array - unexpected end of input; expected ']'"},
    {"unknown component type",
     R"({"objects": [{"name": "Car", "components": [{"type": "Nope"}]}]})",
     "scene: assets/scenes/s.json: Car: unknown component type \"Nope\""},
    {"unknown field",
     R"({"objects": [{"name": "Car", "components": [{"type": "TestCar", "fields": {"wheelRadius": 1}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.wheelRadius: unknown field"},
    {"unresolved reference",
     R"({"objects": [{"name": "Car", "components": [{"type": "TestCar", "fields": {"wheel": {"ref": "Car/Nope"}}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.wheel: no object at \"Car/Nope\""},
    {"wrong value type", R"({"objects": [{"name": "Vehicle", "children": [{"name": "WheelFL",
       "components": [{"type": "TestCar", "fields": {"wheelsRadius": "big"}}]}]}]})",
     "scene: assets/scenes/s.json: Vehicle/WheelFL: TestCar.wheelsRadius: expected a number, got "
     "\"big\""},
    {"path escaping the root", R"({"objects": [{"template": "templates/good"}, {"name": "Car",
       "components": [{"type": "TestCar", "fields": {"cargo": {"template": "../outside"}}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.cargo: path \"../outside\" must be a relative "
     "path inside the asset root"},
    {"absolute path", R"({"objects": [{"template": "/etc/passwd"}]})",
     "scene: assets/scenes/s.json: [0]: path \"/etc/passwd\" must be a relative path inside the "
     "asset root"},
    {"not a component type",
     R"({"objects": [{"name": "Car", "components": [{"type": "TestInput"}]}]})",
     "scene: assets/scenes/s.json: Car: \"TestInput\" is not a component type"},
    {"data asset of the wrong type", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"input": {"asset": "data/catalog"}}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.input: assets/data/catalog.json holds "
     "TestCatalog, expected TestInput"},
    {"missing data asset", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"input": {"asset": "data/nope"}}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.input: assets/data/nope.json: file not found"},
    {"component missing on the referred object", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"motor": {"ref": "Car"}}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.motor: \"Car\" has no TestMotor"},
    {"referred component of another type", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestWheel"}, {"type": "TestCar", "fields": {"motor": {"ref": "Car", "component": "TestWheel"}}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.motor: expected TestMotor, got TestWheel"},
    {"not a reference", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"body": "Car"}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.body: expected a reference {\"ref\": …}, "
     "{\"template\": …} or {\"asset\": …}, got \"Car\""},
    {"bad item in a list", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"wheels": [null, 3]}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.wheels: item 1: expected a reference "
     "{\"ref\": …}, {\"template\": …} or {\"asset\": …}, got 3"},
    {"unknown object key", R"({"objects": [{"name": "Car", "positon": [0, 0, 0]}]})",
     "scene: assets/scenes/s.json: Car: unknown key \"positon\""},
    {"bad placement", R"({"objects": [{"name": "Car", "position": [0, 0]}]})",
     "scene: assets/scenes/s.json: Car: position: expected a list of 3 numbers, got [0,0]"},
    {"children not a list", R"({"objects": [{"name": "Car", "children": {}}]})",
     "scene: assets/scenes/s.json: Car: \"children\" must be a list, got {}"},
    {"entry not an object", R"({"objects": [{"name": "Car", "children": [{"name": "A"}, 7]}]})",
     "scene: assets/scenes/s.json: Car/[1]: an object entry must be a JSON object, got 7"},
    {"object without a name", R"({"objects": [{"position": [0, 0, 0]}]})",
     "scene: assets/scenes/s.json: [0]: an object needs a \"name\""},
    {"objects not a list", R"({"objects": {"name": "Car"}})",
     "scene: assets/scenes/s.json: \"objects\" must be a list, got {\"name\":\"Car\"}"},
    {"not a scene file", R"([1, 2])",
     "scene: assets/scenes/s.json: not a scene file (expected {\"scene\": …, \"objects\": […]})"},
    {"scene name mismatch", R"({"scene": "other", "objects": []})",
     "scene: assets/scenes/s.json: \"scene\" is \"other\" but the file opens as \"s\""},
    {"keep below the top",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "keep": true}]}]})",
     "scene: assets/scenes/s.json: A/B: \"keep\" is only for top-level objects of a scene"},
    {"error inside a template",
     R"({"objects": [{"template": "templates/good"}, {"template": "templates/bad"}]})",
     "scene: assets/scenes/s.json: [1]: assets/templates/bad.json: Bad/Lid: TestWheel.radius: "
     "expected a number, got true"},
    {"template cycle", R"({"objects": [{"template": "templates/a"}]})",
     "scene: assets/scenes/s.json: [0]: assets/templates/a.json: A/[0]: assets/templates/b.json: "
     "B/[0]: template cycle: templates/a -> templates/b -> templates/a"},
    {"bad override",
     R"({"objects": [{"template": "templates/good", "set": {":TestProbe.valu": 1}}]})",
     "scene: assets/scenes/s.json: Good: TestProbe.valu: unknown field"},
    {"override into a missing object",
     R"({"objects": [{"template": "templates/good", "set": {"Lid:TestProbe.value": 1}}]})",
     "scene: assets/scenes/s.json: Good: set \"Lid:TestProbe.value\": no object \"Lid\" in the "
     "instance"},
    {"override of a Transform field that is not a placement",
     R"({"objects": [{"template": "templates/good", "set": {":Transform.parent": 1}}]})",
     "scene: assets/scenes/s.json: Good: set \":Transform.parent\": a Transform sets only "
     "position, rotation or scale"},
    {"bad placement override",
     R"({"objects": [{"template": "templates/good", "set": {":Transform.position": [1, 2]}}]})",
     "scene: assets/scenes/s.json: Good: position: expected a list of 3 numbers, got [1,2]"},
    {"required reference not set", R"({"objects": [{"name": "Yard", "children": [{"name": "Hitch",
       "components": [{"type": "TestWheel"}, {"type": "TestHitch", "fields": {
         "pins": [{"ref": "Yard/Hitch"}]}}]}]}]})",
     "scene: assets/scenes/s.json: Yard/Hitch: TestHitch.trailer: required, but not set"},
    {"required reference set to null", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": null,
         "pins": [{"ref": "Hitch"}]}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.trailer: required, but not set"},
    {"required list empty", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": {"ref": "Hitch"},
         "pins": []}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.pins: required, but the list is empty"},
    {"required list with a gap", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": {"ref": "Hitch"},
         "pins": [{"ref": "Hitch"}, null]}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.pins: item 1: required, but not set"},
    {"required reference unset in a template",
     R"({"objects": [{"template": "templates/hitch", "name": "Mine"}]})",
     "scene: assets/scenes/s.json: Mine: assets/templates/hitch.json: Hitch: TestHitch.trailer: "
     "required, but not set"},
    {"whole number beyond 32 bits", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"gears": 3000000000}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.gears: 3000000000 is out of range (-2147483648 "
     "to 2147483647)"},
    {"whole number below 32 bits", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"gears": -3000000000}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.gears: -3000000000 is out of range (-2147483648 "
     "to 2147483647)"},
    {"whole number beyond 64 bits", R"({"objects": [{"name": "Car", "components": [
       {"type": "TestCar", "fields": {"gears": 18446744073709551615}}]}]})",
     "scene: assets/scenes/s.json: Car: TestCar.gears: 18446744073709551615 is out of range "
     "(-2147483648 to 2147483647)"},
    {"negative into an unsigned field", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": {"ref": "Hitch"},
         "pins": [{"ref": "Hitch"}], "axles": -1}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.axles: -1 is out of range (0 to 65535)"},
    {"enum value beyond its five", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": {"ref": "Hitch"},
         "pins": [{"ref": "Hitch"}], "kind": 99}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.kind: 99 is out of range (0 to 4)"},
    {"negative enum value", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": {"ref": "Hitch"},
         "pins": [{"ref": "Hitch"}], "kind": -1}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.kind: -1 is out of range (0 to 4)"},
    {"enum without a size beyond its type", R"({"objects": [{"name": "Hitch", "components": [
       {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"trailer": {"ref": "Hitch"},
         "pins": [{"ref": "Hitch"}], "free": 300}}]}]})",
     "scene: assets/scenes/s.json: Hitch: TestHitch.free: 300 is out of range (-128 to 127)"},
    {"too deep", nullptr, "scene: assets/scenes/s.json: "},  // filled in by the test
};

// Runs once per row of kCases, each time with a newly built fixture. The constructor lays down the
// supporting files before the body writes the scene, so the only thing that differs between cases
// is the scene text.
class ContentErrorTest : public ContentTest, public ::testing::WithParamInterface<ErrorCase> {
 protected:
  // None of these files is loaded here; they are only written. Broken ones therefore do no harm to
  // rows that don't refer to them.
  ContentErrorTest() {
    Write("templates/good", kGoodTemplate);
    // The fault sits on a child, so the message has to chain three places: the scene entry [1],
    // the template file, and the path Bad/Lid inside it. The row puts a good template first, so
    // that entry must not stay behind either.
    Write("templates/bad", R"({"template": {"name": "Bad", "children": [{"name": "Lid",
      "components": [{"type": "TestWheel", "fields": {"radius": true}}]}]}})");
    // Templates a and b contain each other. Loading a leads to b and back to a, which must end in
    // the reported chain a -> b -> a instead of endless recursion.
    Write("templates/a",
          R"({"template": {"name": "A", "children": [{"template": "templates/b"}]}})");
    Write("templates/b",
          R"({"template": {"name": "B", "children": [{"template": "templates/a"}]}})");
    Write("data/catalog", kCatalog);
    // The pins are set and only the trailer is left out, so exactly one required field is missing.
    // The scene names the instance "Mine", yet the inner part of the message keeps the template's
    // own name, Hitch.
    Write("templates/hitch", R"({"template": {"name": "Hitch", "components": [
      {"type": "TestWheel"}, {"type": "TestHitch", "fields": {"pins": [{"ref": "Hitch"}]}}]}})");
    // A real file just outside the root: the reference must be refused all the same.
    std::ofstream(root_.parent_path() / "outside.json") << kGoodTemplate;
  }
  // The extra file lies beside the root folder, not in it, so clearing the root would not remove
  // it.
  ~ContentErrorTest() override {
    // With an error code, a failed removal is ignored instead of thrown; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove(root_.parent_path() / "outside.json", ec);
  }
};

// Takes counts of what is live, runs the failing load, then compares. The order matters: the scene
// file and the existing object come first, then the counts and the cleared event list, then the
// load.
TEST_P(ContentErrorTest, StopsWithOneMessageAndLeavesNothingBehind) {
  const ErrorCase& c = GetParam();
  // A copy, because the "too deep" case appends the object path to it.
  std::string message = c.message;
  // Built by loops because the text would be unreadable as a literal. The message in the table is
  // only the prefix; the rest is added here.
  if (std::string(c.title) == "too deep") {
    std::string text = R"({"objects": [)";
    // 150 levels go well past the limit of 100. Each pass opens an object and its list of
    // children, and the next loop closes both, so the JSON itself is valid and only the depth can
    // be at fault.
    for (int i = 0; i < 150; ++i)
      text += R"({"name": "n", "children": [)";
    for (int i = 0; i < 150; ++i)
      text += "]}";
    text += "]}";
    // The path starts with one name and the loop adds 100 more (i from 1 to 100), which gives 101
    // names: the first object beyond the 100 allowed levels.
    std::string path = "n";
    for (int i = 1; i < 101; ++i)
      path += "/n";
    Write("scenes/s", text);
    message += path + ": objects nested deeper than 100 levels";
  } else if (c.scene) {
    Write("scenes/s", c.scene);
  }
  // Something must already be live when the load fails, so that the checks below also show that
  // existing objects were left alone.
  Make("Current")->AddComponent<TestProbe>();
  // Counted after the object above is made; taken earlier, the comparison would blame the load for
  // that object.
  const size_t live = engine::registry::LiveCount();
  const size_t roots = world().roots().size();
  // Drops whatever was recorded while setting up, so an event found later can only come from the
  // load.
  Events().clear();

  // The scene is named by its path under scenes without the extension: "s" opens
  // assets/scenes/s.json.
  engine::LoadResult result = engine::SceneManager::Of(world()).LoadNow("s");

  EXPECT_FALSE(result.ok);
  // ElementsAre with one element demands exactly one error. A second message that merely follows
  // from the first would fail the test.
  EXPECT_THAT(Errors(), ElementsAre(message));
  // The result carries the same text as the log but without the module tag, which is put back here
  // for the comparison.
  EXPECT_EQ("scene: " + result.error, message);
  // Equality works in both directions: a leftover raises the count, and an existing object
  // destroyed by the failed load lowers it.
  EXPECT_EQ(engine::registry::LiveCount(), live);
  EXPECT_EQ(world().roots().size(), roots);
  EXPECT_TRUE(Events().empty());
  // The scene that was active before stays active, and the failed one must not remain in the list
  // of loaded scenes.
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Main");
  EXPECT_EQ(world().LoadedScenes().size(), 2u);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and needs each name
// to be unique in the suite. "bad JSON" becomes "bad_JSON".
std::string CaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // hold for non-ASCII text.
  for (const char* p = info.param.title; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// A single row can be run by filter under its full name, for example
// Cases/ContentErrorTest.StopsWithOneMessageAndLeavesNothingBehind/missing_file.
INSTANTIATE_TEST_SUITE_P(Cases, ContentErrorTest, ::testing::ValuesIn(kCases), CaseName);

// Direct loads from code use the same messages under their module tag.
class DirectLoadErrorTest : public ContentTest {};

// Six loads fail in turn and the log is compared once at the end, in order. A load that is added,
// removed or moved needs the same change in the list of messages.
TEST_F(DirectLoadErrorTest, DataAssetErrorsNameTheFileAndField) {
  Write("data/catalog", kCatalog);
  // A "ref" points at an object in the same scene or template. A data asset has none, so the form
  // is refused before "X" is looked for.
  Write("data/refers", R"({"asset": "TestCatalog", "fields": {"itemTemplate": {"ref": "X"}}})");
  // TestWheel is a component type, so the complaint is about the kind of type named in the file
  // and not about a mismatch with the requested TestCatalog.
  Write("data/badType", R"({"asset": "TestWheel"})");
  EXPECT_EQ(engine::Assets::Load<TestInput>("data/none"), nullptr);
  EXPECT_EQ(engine::Assets::Load<TestInput>("data/catalog"), nullptr);
  EXPECT_EQ(engine::Assets::Load<TestCatalog>("data/refers"), nullptr);
  EXPECT_EQ(engine::Assets::Load<TestCatalog>("data/badType"), nullptr);
  // Refused for the form of the path; the message says nothing of a file not being found.
  EXPECT_EQ(engine::Assets::Load<TestCatalog>("../data/catalog"), nullptr);
  // The file exists and is a valid data asset, but has no "template" key. This message carries the
  // "scene" tag, unlike the five before it.
  EXPECT_EQ(engine::Assets::LoadTemplate("data/catalog"), nullptr);
  EXPECT_THAT(
      Errors(),
      ElementsAre("assets: assets/data/none.json: file not found",
                  "assets: assets/data/catalog.json holds TestCatalog, expected TestInput",
                  "assets: assets/data/refers.json: TestCatalog.itemTemplate: a data asset has no "
                  "objects to refer to; use \"asset\" or \"template\"",
                  "assets: assets/data/badType.json: \"TestWheel\" is not a data asset type",
                  "assets: path \"../data/catalog\" must be a relative path inside the asset root",
                  "scene: assets/data/catalog.json: not a template file (expected {\"template\": "
                  "{…}})"));
}

// The two route files differ only in whether "input" is set. The single expected message shows
// both that the first fails and that the second loads without a complaint.
TEST_F(DirectLoadErrorTest, RequiredReferenceOfADataAsset) {
  Write("data/input", R"({"asset": "TestInput"})");
  Write("data/lost", R"({"asset": "TestRoute"})");
  Write("data/found", R"({"asset": "TestRoute", "fields": {"input": {"asset": "data/input"}}})");
  EXPECT_EQ(engine::Assets::Load<TestRoute>("data/lost"), nullptr);
  EXPECT_NE(engine::Assets::Load<TestRoute>("data/found"), nullptr);
  EXPECT_THAT(Errors(),
              ElementsAre("assets: assets/data/lost.json: TestRoute.input: required, but not set"));
}

// The counterpart of the range rows in kCases: the limits quoted in those messages are themselves
// accepted, so an off-by-one in the check would show here.
TEST_F(DirectLoadErrorTest, NumbersAtTheEdgesOfTheirRangeLoad) {
  // Each object refers to itself for trailer and pins. Both fields are required, and leaving one
  // out would fail the load before the numbers could be compared.
  Write("scenes/edges", R"({"objects": [
    {"name": "High", "components": [{"type": "TestWheel"}, {"type": "TestHitch", "fields": {
      "trailer": {"ref": "High"}, "pins": [{"ref": "High"}], "load": 2147483647, "axles": 65535,
      "kind": 4, "free": 127}}]},
    {"name": "Low", "components": [{"type": "TestWheel"}, {"type": "TestHitch", "fields": {
      "trailer": {"ref": "Low"}, "pins": [{"ref": "Low"}], "load": -2147483648, "axles": 0,
      "kind": 0, "free": -128}}]}]})");
  // An assert and not an expectation: after a failed load the lookups below would have no objects
  // to work on. The logged errors are printed to give the reason.
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("edges").ok)
      << ::testing::PrintToString(Errors());
  auto* high = world().Find("High")->GetComponent<TestHitch>();
  auto* low = world().Find("Low")->GetComponent<TestHitch>();
  EXPECT_EQ(high->load, 2147483647);
  EXPECT_EQ(high->axles, 65535);
  // 4 and 0 are the last and first of the five accepted values, so both ends of the enum are
  // covered.
  EXPECT_EQ(high->kind, TestCargoKind::cash);
  // Cast to int to compare with a plain number. 127 and -128 are the ends of the range quoted in
  // the row that tries 300.
  EXPECT_EQ(static_cast<int>(high->free), 127);
  // Written as a subtraction because 2147483648 does not fit an int; -2147483648 would be a
  // negated literal of a wider type.
  EXPECT_EQ(low->load, -2147483647 - 1);
  EXPECT_EQ(low->axles, 0);
  EXPECT_EQ(low->kind, TestCargoKind::sand);
  EXPECT_EQ(static_cast<int>(low->free), -128);
}

// A valid scene with a template instance and references, cut and mangled.
const char* const kFuzzScene = R"({"scene": "s", "objects": [
  {"name": "Car", "position": [1, 2, 3], "components": [{"type": "TestCar", "fields": {
    "wheel": {"ref": "Car/W"}, "wheels": [{"ref": "Car/W"}], "input": {"asset": "data/input"},
    "cargo": {"template": "templates/good"}, "tint": [1, 0, 0]}}],
   "children": [{"name": "W", "components": [{"type": "TestWheel", "fields": {"radius": 2}}]}]},
  {"template": "templates/good", "name": "G", "set": {":TestProbe.value": 3}}]})";

// Writes the template and the data asset that kFuzzScene refers to. Without them even the uncut
// scene would fail, and the tests would prove nothing about the damage done to it.
class ContentFuzzTest : public ContentTest {
 protected:
  ContentFuzzTest() {
    Write("templates/good", kGoodTemplate);
    Write("data/input", R"({"asset": "TestInput"})");
  }
  /// Loads `text` as scenes/s; on failure checks that exactly one error came and nothing stayed.
  void Check(const std::string& text) {
    Write("scenes/s", text);
    // Errors pile up over the many loads of one test, so the log is emptied to count only those of
    // this text.
    log().Clear();
    // Counted anew on every call, since an earlier text may have loaded successfully and changed
    // what is live.
    const size_t live = engine::registry::LiveCount();
    const size_t roots = world().roots().size();
    // Damaged text can still be a valid scene, for instance when only a letter in a name or a
    // digit changed. Success is therefore accepted as it is.
    if (engine::SceneManager::Of(world()).LoadNow("s")) return;
    // An assert leaves only this function, so the caller's loop goes on with the next text. The
    // text is printed because it is the only way to reproduce a failure.
    ASSERT_EQ(Errors().size(), 1u) << text;
    ASSERT_EQ(engine::registry::LiveCount(), live) << text;
    ASSERT_EQ(world().roots().size(), roots) << text;
  }
};

// Tries every proper prefix of the scene, from the empty file up to all but the last character.
// That last character closes the outermost object, so no prefix is complete JSON.
TEST_F(ContentFuzzTest, EveryTruncationFailsCleanly) {
  const std::string full = kFuzzScene;
  Write("scenes/s", full);
  // Proves that the full text loads, so each later failure is due to the cut alone.
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("s")) << ::testing::PrintToString(Errors());
  // Taken after the good load and kept for the whole loop: failed loads must neither add anything
  // nor disturb the scene loaded above.
  const size_t live = engine::registry::LiveCount();
  for (size_t n = 0; n < full.size(); ++n) {
    Write("scenes/s", full.substr(0, n));
    log().Clear();
    EXPECT_FALSE(engine::SceneManager::Of(world()).LoadNow("s")) << n;
    EXPECT_EQ(Errors().size(), 1u) << n;
    EXPECT_EQ(engine::registry::LiveCount(), live) << n;
  }
}

// First random damage to a valid scene, then hand-written texts with the wrong kind of value in
// each place. Both go through Check, which allows a clean load or a single error.
TEST_F(ContentFuzzTest, MangledFilesNeverCrashOrLeaveObjects) {
  const std::string full = kFuzzScene;
  // Mostly JSON punctuation, so that edits tend to break the structure, with a few ordinary
  // characters that change names and values instead.
  const std::string alphabet = "{}[]\":,0aT-/";
  // The seed is fixed and the standard defines this generator's sequence, so a failure comes back
  // on the next run. Changing the scene or the alphabet changes all the texts.
  std::mt19937 rng(7);
  for (int i = 0; i < 400; ++i) {
    std::string text = full;
    // rng() % 3 is 0 to 2, giving one to three edits. Each replaces a character and keeps the
    // length; two may hit the same spot, or put back what was there.
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e)
      text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
    Check(text);
  }
  // Wrong nesting of every part.
  for (
      const std::string& text : std::vector<std::string>{
          R"({"objects": [[{"name": "A"}]]})", R"({"objects": [{"name": "A", "components": {}}]})",
          R"({"objects": [{"name": "A", "components": [{"type": "TestCar", "fields": []}]}]})",
          R"({"objects": [{"name": "A", "components": [[]]}]})",
          R"({"objects": [{"name": {"name": "A"}}]})", R"({"objects": [{"template": 3}]})",
          R"({"objects": [{"template": "templates/good", "set": []}]})",
          R"({"objects": [{"template": "templates/good", "set": {"nonsense": 1}}]})",
          R"({"objects": [{"name": "A", "components": [{"type": "TestCar", "fields": {"wheel": {"ref": "A", "template": "x"}}}]}]})",
          R"({"objects": [{"name": "A", "components": [{"type": "TestCar", "fields": {"wheel": {"ref": ""}}}]}]})",
          R"({"objects": [{"name": "A", "components": [{"type": "TestCar", "fields": {"input": {"asset": "data/input", "component": "X"}}}]}]})",
          R"("just text")", "", "null", "{\"objects\": [" + std::string(20000, '[')}) {
    // The last text opens 20000 lists and closes none, so reading it must end in an ordinary error
    // and not exhaust the stack.
    Check(text);
  }
}

}  // namespace
}  // namespace scenetest
