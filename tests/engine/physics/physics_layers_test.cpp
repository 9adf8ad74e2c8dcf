/*
 * Feeds layer tables to the field reader as JSON and checks three stages in turn: the text of a
 * refused table's error, the collision matrix an accepted one yields, and what a running physics
 * world does with it. The JSON tests go through Read, which hands back the reader's error, so an
 * empty string means the table was taken. The matrix tests ask about one pair of layers per case,
 * in both directions. The last tests pass a whole asset to SetLayers and look at names, ignored
 * pairs, trigger reports and the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/field_traits.h"
#include "engine/physics/physics_layers.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/no_refs.h"

namespace physics_test {
namespace {

using engine::LayerTable;
using engine::PhysicsLayers;

using testkit::NoRefs;

/// Reads `json` as the asset's `layers` field; the reader's error, empty when it took it.
std::string Read(const char* json, LayerTable& table) {
  NoRefs ctx;
  std::string error;
  // Text that is not JSON at all makes parse throw before the reader runs, so even the bad cases
  // must be well-formed JSON.
  const bool ok =
      engine::FieldOpsFor<LayerTable>()->read(nlohmann::json::parse(json), &table, ctx, error);
  // The two ways of reporting must agree: a failure without a text, or a success that leaves one,
  // fails the calling test here.
  EXPECT_EQ(ok, error.empty()) << error;
  return error;
}

// The error is compared as a whole string, so a change of wording in the reader has to be repeated
// here.
struct BadCase {
  const char* name;
  const char* json;
  const char* error;
};

class LayerTableErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(LayerTableErrorTest, NamesTheRowAndWhatIsWrongAndKeepsTheOldTable) {
  LayerTable table;
  // This row is the witness: a reader that cleared or partly filled the table before finding the
  // mistake would lose it or add to it.
  ASSERT_EQ(Read(R"([{"index": 3, "name": "kept"}])", table), "");
  EXPECT_EQ(Read(GetParam().json, table), GetParam().error);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].name, "kept");
}

// The item number in an error is the row's place in the list, counted from 0, and not its layer
// index: in UnknownNameInOnly the pickup row has layer 10 but is item 1. The name in brackets is
// left out where the row has no usable one, as in EmptyName and NameNotText. The lambda turns the
// case name into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerTableErrorTest,
    ::testing::Values(
        BadCase{"NotAList", R"({"index": 0})", R"(expected a list of layers, got {"index":0})"},
        BadCase{
            "UnknownNameInOnly",
            R"([{"index": 8, "name": "vehicle"}, {"index": 10, "name": "pickup", "only": ["vehicel"]}])",
            R"(item 1 (pickup): only: unknown layer "vehicel")"},
        BadCase{"UnknownNameInIgnore",
                R"([{"index": 9, "name": "items", "ignore": ["items", "x"]}])",
                R"(item 0 (items): ignore: unknown layer "x")"},
        BadCase{"IndexOutOfRange", R"([{"index": 32, "name": "far"}])",
                "item 0 (far): index: expected a whole number 0 to 31, got 32"},
        BadCase{"IndexMissing", R"([{"name": "lost"}])",
                "item 0 (lost): index: expected a whole number 0 to 31, got nothing"},
        BadCase{"IndexUsedTwice", R"([{"index": 4, "name": "a"}, {"index": 4, "name": "b"}])",
                "item 1 (b): index: layer 4 is already item 0 (a)"},
        BadCase{"NameUsedTwice", R"([{"index": 4, "name": "a"}, {"index": 5, "name": "a"}])",
                R"(item 1 (a): name: "a" is already item 0 (a))"},
        BadCase{"EmptyName", R"([{"index": 4, "name": ""}])", "item 0: name: a layer needs a name"},
        BadCase{"BothLists", R"([{"index": 4, "name": "a", "ignore": ["a"], "only": ["a"]}])",
                "item 0 (a): give either ignore or only, not both"},
        BadCase{"UnknownKey", R"([{"index": 4, "name": "a", "collides": ["a"]}])",
                R"(item 0 (a): unknown key "collides")"},
        BadCase{"NameNotText", R"([{"index": 4, "name": 7}])",
                "item 0: name: expected a text, got 7"},
        BadCase{"ListItemNotText", R"([{"index": 4, "name": "a", "only": ["a", 2]}])",
                "item 0 (a): only: item 1: expected a layer name, got 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair a, b may be given in either order, since the test looks it up both ways.
struct MatrixCase {
  const char* name;
  const char* json;
  int a, b;
  bool collide;
};

class LayerMatrixTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(LayerMatrixTest, RowsTakePairsAwayBothWays) {
  const MatrixCase& c = GetParam();
  PhysicsLayers layers;
  ASSERT_EQ(Read(c.json, layers.layers), "");
  uint32_t rows[engine::kLayerCount];
  layers.BuildMatrix(rows);
  // Bit b of row a says whether the two layers collide. For layers 10 and 31 this reads bit 31 of
  // row 10, then bit 10 of row 31.
  EXPECT_EQ(((rows[c.a] >> c.b) & 1u) != 0, c.collide);
  EXPECT_EQ(((rows[c.b] >> c.a) & 1u) != 0, c.collide) << "the matrix is symmetric";
}

// All pairs collide until a row takes some away. The items row clears 9 with 8 and 9 with 9,
// although vehicle itself lists nothing. The pickup row clears all its pairs except 10 with 8, its
// own layer included, because it does not list itself. The empty list of ghost leaves it no
// partner.
constexpr const char* kGameLike = R"([
  {"index": 0, "name": "ground"},
  {"index": 8, "name": "vehicle"},
  {"index": 9, "name": "items", "ignore": ["vehicle", "items"]},
  {"index": 10, "name": "pickup", "only": ["vehicle"]},
  {"index": 20, "name": "ghost", "only": []}])";

// RowNamesALaterLayer needs names to be looked up after the whole list is known, since row a
// ignores b before b is defined. It asks from b's side, which has no list of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMatrixTest,
    ::testing::Values(MatrixCase{"IgnoredPair", kGameLike, 9, 8, false},
                      MatrixCase{"IgnoredWithItself", kGameLike, 9, 9, false},
                      MatrixCase{"NotIgnored", kGameLike, 9, 0, true},
                      MatrixCase{"OnlyKeepsItsList", kGameLike, 10, 8, true},
                      MatrixCase{"OnlyDropsOthers", kGameLike, 10, 0, false},
                      MatrixCase{"OnlyDropsItsOwnLayer", kGameLike, 10, 10, false},
                      MatrixCase{"OnlyDropsUnnamedLayers", kGameLike, 10, 31, false},
                      MatrixCase{"OnlyEmptyMeetsNothing", kGameLike, 20, 20, false},
                      MatrixCase{"UnnamedMeetsUnnamed", kGameLike, 1, 31, true},
                      MatrixCase{"NamedRowWithoutListsMeetsAll", kGameLike, 0, 8, true},
                      MatrixCase{"EmptyTableMeetsAll", "[]", 5, 6, true},
                      MatrixCase{"RowNamesALaterLayer",
                                 R"([{"index": 1, "name": "a", "ignore": ["b"]},
                                     {"index": 2, "name": "b"}])",
                                 2, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerTableTest, WritesWhatItReads) {
  LayerTable table;
  ASSERT_EQ(Read(kGameLike, table), "");
  nlohmann::ordered_json out;
  engine::FieldOpsFor<LayerTable>()->write(&table, out);
  LayerTable again;
  // The dumped string is a temporary that lives until the end of this statement, long enough for
  // Read to parse it.
  ASSERT_EQ(Read(out.dump().c_str(), again), "");
  EXPECT_EQ(again, table);
  // Row 4 is ghost, whose list is empty. If writing dropped that list, the layer would come back
  // meeting all others instead of none, so the flag has to survive apart from the list's contents.
  EXPECT_TRUE(again.rows[4].hasOnly);
  EXPECT_FALSE(again.rows[0].hasOnly);
}

class SetLayersTest : public PhysicsTest {};

TEST_F(SetLayersTest, NamesAndMatrixReachTheWorldsPhysics) {
  PhysicsLayers layers;
  ASSERT_EQ(Read(kGameLike, layers.layers), "");
  ASSERT_TRUE(physics().SetLayers(layers));
  EXPECT_EQ(engine::Physics::NameToLayer("pickup"), 10);
  EXPECT_EQ(engine::Physics::NameToLayer("nothing"), -1);
  EXPECT_EQ(engine::Physics::NameToLayer(""), -1) << "unnamed layers are not found by \"\"";
  EXPECT_EQ(engine::Physics::LayerToName(9), "items");
  EXPECT_EQ(engine::Physics::LayerToName(3), "");
  EXPECT_EQ(engine::Physics::LayerToName(40), "");
  // True here means the pair does not collide, the opposite sense of a matrix bit.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(10, 0));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(10, 8));

  // A pickup trigger resting on the ground meets a body on the vehicle layer, not one on an
  // unnamed layer.
  Ground();
  // The zone spans y 0.05 to 1.05 and both spheres y 0 to 0.5, all within its width, so both
  // overlap it and just the layer decides which one is reported.
  Zone("pickup", {0, 0.55f, 0}, {4, 1, 4}, 10);
  BodySphere("vehicle", {0, 0.25f, 0}, 0.25f, 8);
  BodySphere("other", {1, 0.25f, 0}, 0.25f, 3);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>{"pickup enter vehicle"});
}

TEST_F(SetLayersTest, AnInconsistentTableMadeInCodeIsRefusedAndChangesNothing) {
  // Set beforehand so that a refused table that still reset the matrix would show up below.
  physics().IgnoreLayerCollision(1, 2, true);
  PhysicsLayers layers;
  layers.SetName("made");
  engine::LayerDefinition row;
  row.index = 4;
  row.name = "a";
  row.ignore = {"b"};
  // Rows pushed in code never pass the JSON reader, so SetLayers has to find the unknown name
  // itself. It logs the asset's name and field in front of the same text the reader gives.
  layers.layers.rows.push_back(row);
  EXPECT_FALSE(physics().SetLayers(layers));
  EXPECT_EQ(log().Texts(), std::vector<std::string>{
                               R"(physics: made: layers: item 0 (a): ignore: unknown layer "b")"});
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(1, 2));
  EXPECT_FALSE(physics().GetIgnoreLayerCollision(4, 4));
  EXPECT_EQ(physics().NameToLayer("a"), -1);
}

}  // namespace
}  // namespace physics_test
