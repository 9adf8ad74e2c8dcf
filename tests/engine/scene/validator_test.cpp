// The content validator over a whole asset folder, and the shipped examples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/asset_paths.h"
#include "engine/scene/validator.h"
#include "tests/engine/scene/content_fixture.h"

namespace scenetest {
namespace {

using ::testing::ElementsAre;

// Each test starts from a small tree in which the files use one another: the scene builds the
// crate template and points at the data asset. A test then writes over one of these paths, or adds
// a file, to break a single thing, so the expected message comes from that change. Paths are given
// without the extension; messages show them as assets/<path>.json.
class ValidatorTest : public ContentTest {
 protected:
  ValidatorTest() {
    // Car covers both kinds of reference: input names a file by its asset path, wheel names an
    // object by its path in the scene, here Car's own child W.
    Write("scenes/yard", R"({"scene": "yard", "objects": [{"template": "templates/crate"},
      {"name": "Car", "components": [{"type": "TestCar", "fields": {"input": {"asset": "data/input"},
       "wheel": {"ref": "Car/W"}}}], "children": [{"name": "W", "components": [{"type": "TestWheel"}]}]}]})");
    Write("templates/crate",
          R"({"template": {"name": "Crate", "components": [{"type": "TestProbe"}]}})");
    Write("data/input", R"({"asset": "TestInput"})");
    Write("models/box", R"({"vertices": [0, 1, 2]})");  // another format: skipped
  }
};

TEST_F(ValidatorTest, CleanTreeGivesZero) {
  // Counted before the run and compared after it, to show that the objects built for the check are
  // gone again.
  const size_t live = engine::registry::LiveCount();
  EXPECT_EQ(engine::ValidateAssets(root().string()), 0);
  // The three are yard, crate and input. The box file parses as JSON but has none of their
  // "scene", "template" or "asset" keys, so it counts as the one skipped.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Info,
                             "validate: 3 files clean (1 other JSON files skipped)"));
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  EXPECT_TRUE(Events().empty());  // scenes are built, never woken
  EXPECT_EQ(engine::registry::LiveCount(), live);
  // Validation leaves the fixture's world as the current one.
  EXPECT_EQ(&engine::World::Current(), &world());
}

TEST_F(ValidatorTest, FirstBrokenFileGivesOneWithItsMessage) {
  Write("data/broken", R"({"asset": "TestInput", "fields": {"sensitivity": "high"}})");
  Write("templates/lid", R"({"template": {"name": "Lid", "components": [{"type": "Nope"}]}})");
  // Two files are broken, yet the result is 1 and one message is expected: the run ends at
  // data/broken, and the unknown type in templates/lid is not reported. The result is a status,
  // not a count.
  EXPECT_EQ(engine::ValidateAssets(root().string()), 1);
  EXPECT_THAT(Errors(), ElementsAre("assets: assets/data/broken.json: TestInput.sensitivity: "
                                    "expected a number, got \"high\""));
}

TEST_F(ValidatorTest, AnErrorLoggedWhileLoadingFailsTheFile) {
  // A data asset that checks itself when it loads, reached from a scene and on its own.
  Write("data/input", R"({"asset": "TestInput", "name": "input", "fields": {"sensitivity": -1}})");
  // The value has the right type, so the file loads; the logged error alone fails it. The asset's
  // own line comes first, then the validator's line naming the file.
  EXPECT_EQ(engine::ValidateAssets(root().string()), 1);
  EXPECT_THAT(Errors(), ElementsAre("test: input: sensitivity below 0",
                                    "validate: assets/data/input.json: an error was logged while "
                                    "it loaded"));
  // Drops the first run's errors, so the last check sees the second run alone.
  log().Clear();
  Write("data/input", R"({"asset": "TestInput", "name": "input", "fields": {"sensitivity": 2}})");
  EXPECT_EQ(engine::ValidateAssets(root().string()), 0);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(ValidatorTest, MissingRequiredReferenceNamesFileObjectAndField) {
  // The trailer reference resolves to Latch itself, which leaves the unset pins list as the one
  // thing wrong. The message follows the nesting: scene file, object index [0], template file,
  // object path, field.
  Write("templates/crate", R"({"template": {"name": "Crate", "children": [{"name": "Latch",
    "components": [{"type": "TestWheel"}, {"type": "TestHitch", "fields": {
      "trailer": {"ref": "Crate/Latch"}}}]}]}})");
  EXPECT_EQ(engine::ValidateAssets(root().string()), 1);
  EXPECT_THAT(Errors(), ElementsAre("scene: assets/scenes/yard.json: [0]: "
                                    "assets/templates/crate.json: Crate/Latch: TestHitch.pins: "
                                    "required, but the list is empty"));
}

TEST_F(ValidatorTest, BrokenSceneAndBadJsonAreReported) {
  // There is no "scene" key here, just "objects", and the file is still checked as a scene.
  Write("scenes/yard", R"({"objects": [{"name": "Car", "components": [{"type": "TestCar",
    "fields": {"wheel": {"ref": "Car/Gone"}}}]}]})");
  EXPECT_EQ(engine::ValidateAssets(root().string()), 1);
  EXPECT_THAT(Errors(), ElementsAre("scene: assets/scenes/yard.json: Car: TestCar.wheel: no "
                                    "object at \"Car/Gone\""));
  log().Clear();
  // The scene from the first half is still broken, but the bad JSON is what gets reported. Being
  // of another format excuses a file only if it parses.
  Write("models/box", "{");
  EXPECT_EQ(engine::ValidateAssets(root().string()), 1);
  EXPECT_THAT(Errors(), ElementsAre("assets: assets/models/box.json: bad JSON: parse error at "
                                    "line 1, column 2: syntax error while parsing object key - "
                                    "unexpected end of input; expected string literal"));
}

TEST_F(ValidatorTest, MissingRootGivesOne) {
  EXPECT_EQ(engine::ValidateAssets((root() / "nope").string()), 1);
  EXPECT_EQ(Errors().size(), 1u);
}

// The examples under assets/examples/ stay valid (they use engine types only).
TEST_F(ValidatorTest, ShippedExamplesAreClean) {
  const std::filesystem::path examples = engine::DefaultAssetRoot() / "examples";
  // Stops the test here with the path in the message; without the folder the copy below would
  // throw.
  ASSERT_TRUE(std::filesystem::is_directory(examples)) << examples;
  // A root of its own keeps the fixture's files out of the run, while the examples keep their
  // examples/ prefix below it.
  const std::filesystem::path copy = root() / "fresh";
  std::filesystem::create_directories(copy);
  std::filesystem::copy(examples, copy / "examples", std::filesystem::copy_options::recursive);
  EXPECT_EQ(engine::ValidateAssets(copy.string()), 0) << ::testing::PrintToString(Errors());
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace scenetest
