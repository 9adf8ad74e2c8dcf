// The catalogue's own check against the enumeration: one template per kind, each naming a kind
// asset whose icon recipe draws. Problems are texts naming the item; loading a broken catalogue
// logs them as error lines naming the files (which fails `brickhaul validate`).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_items_list.h"
#include "game/items/resource_kind.h"
#include "tests/engine/storage/temp_dir.h"
#include "tests/support/world_fixture.h"

namespace {

// Starts each test with a complete catalogue built in memory: one template per kind, added in enum
// order so that list index k holds kind k. The members are public because the case functions
// receive the fixture by reference and damage it from outside.
class CatalogueCheckTest : public testkit::WorldTest {
 public:
  CatalogueCheckTest() {
    // A known shape with a single colour is a valid recipe, so the untouched catalogue reports no
    // problems.
    kind.iconShape = "bricks";
    kind.iconColors = {{0.8f, 0.4f, 0.2f}};
    for (int32_t k = 0; k < kResourceItemNameCount; ++k)
      Add(std::string(ToString(static_cast<ResourceItemNameEnum>(k))));
  }

  // Appends a template that is valid apart from its name, which the caller may choose to be
  // unknown or a duplicate. The item points at the fixture's shared kind.
  ResourceItem* Add(const std::string& name) {
    auto* item = world().CreateTemplate(name)->AddComponent<ResourceItem>();
    item->resourceName = name;
    item->resourceIcon = "icon_" + name;
    item->kind = &kind;
    catalogue.resourceItemsList.emplace_back(item);
    return item;
  }
  // Gives null for an entry that a case has cleared, and does not check the index.
  ResourceItem* At(size_t i) { return catalogue.resourceItemsList[i].Get(); }

  ResourceKind kind;
  // Broken recipes go here. Every item shares `kind`, so damaging that one would report a problem
  // for each item instead of one.
  ResourceKind otherKind;
  ResourceItemsList catalogue;
};

// `problems` is the complete expected list in order, so an extra or missing text fails the case
// too.
struct ProblemCase {
  const char* label;
  std::function<void(CatalogueCheckTest&)> breakIt;
  std::vector<std::string> problems;
};

TEST_F(CatalogueCheckTest, EachProblemIsNamed) {
  const std::string kinds = ResourceItemNamesText();
  // An added item lands right after the kinds: with five kinds at indices 0 to 4, it is item 5.
  const std::string next = "item " + std::to_string(kResourceItemNameCount);
  const std::vector<ProblemCase> cases = {
      {"complete", [](CatalogueCheckTest&) {}, {}},
      {"unknown name",
       [](CatalogueCheckTest& t) { t.Add("gravel"); },
       {next + " ('gravel'): resourceName \"gravel\" is not a kind (" + kinds + ")"}},
      {"second template",
       [](CatalogueCheckTest& t) { t.Add("stone"); },
       {next + " ('stone'): a second template for \"stone\" (item 1 is the first)"}},
      {"kind without a template",
       [](CatalogueCheckTest& t) {
         // Index 4 is cash, the last kind, so removing it shifts no other item. Erasing gives one
         // problem, while the cleared entry in the next case gives two: the empty slot and the
         // kind it leaves without a template.
         t.catalogue.resourceItemsList.erase(t.catalogue.resourceItemsList.begin() + 4);
       },
       {"no template for the kind \"cash\""}},
      {"empty entry",
       [](CatalogueCheckTest& t) { t.catalogue.resourceItemsList[4] = nullptr; },
       {"item 4: not set", "no template for the kind \"cash\""}},
      {"no kind asset",
       [](CatalogueCheckTest& t) { t.At(2)->kind = nullptr; },
       {"item 2 ('log'): ResourceItem.kind is not set"}},
      {"no icon name",
       [](CatalogueCheckTest& t) { t.At(0)->resourceIcon.clear(); },
       {"item 0 ('brick'): resourceIcon is empty"}},
      {"unknown shape",
       [](CatalogueCheckTest& t) {
         // The asset's name appears in the problem text between the item and the faulty field, so
         // it is set to something recognisable.
         t.otherKind.SetName("ore");
         t.otherKind.iconShape = "ingot";
         t.otherKind.iconColors = {{1, 1, 0}};
         t.At(3)->kind = &t.otherKind;
       },
       {"item 3 ('woodPlank'): 'ore': iconShape \"ingot\" is not a shape (bricks, pebbles, log, "
        "planks, notes)"}},
      {"too many colours",
       [](CatalogueCheckTest& t) {
         t.otherKind.SetName("ore");
         t.otherKind.iconShape = "planks";
         // Four colours against the limit of three for planks; the shape itself is valid, so only
         // the count is reported.
         t.otherKind.iconColors = {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}};
         t.At(3)->kind = &t.otherKind;
       },
       {"item 3 ('woodPlank'): 'ore': iconColors has 4 colours, planks takes at most 3"}},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.label);
    CatalogueCheckTest& self = *this;
    // Copies the references, not the items, so restoring the list undoes added, erased and cleared
    // entries but no change made to an item's fields.
    const auto saved = catalogue.resourceItemsList;
    c.breakIt(self);
    EXPECT_EQ(catalogue.Problems(), c.problems);
    catalogue.resourceItemsList = saved;
    // Undoes the field changes, and must come after the list is restored, because At(i) could
    // otherwise be null or missing. Only kind and resourceIcon are reset; a case that changed
    // another field of an existing item would affect the cases after it.
    for (size_t i = 0; i < saved.size(); ++i) {
      At(i)->kind = &kind;
      At(i)->resourceIcon = "icon_" + At(i)->resourceName;
    }
  }
}

TEST_F(CatalogueCheckTest, ShippedCatalogueHasNoProblems) {
  const auto* shipped = engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  ASSERT_NE(shipped, nullptr);
  EXPECT_TRUE(shipped->Problems().empty()) << ::testing::PrintToString(shipped->Problems());
  // Loading runs the same check and logs what it finds, so a sound catalogue leaves the log empty
  // as well.
  EXPECT_TRUE(log().Lines().empty()) << ::testing::PrintToString(log().Texts());
}

TEST_F(CatalogueCheckTest, LoadingABrokenCatalogueLogsItsProblemsByFile) {
  engine::testing::TempDir dir;
  // Points the store at a temporary directory, so the loads below read the files written here and
  // not the shipped content.
  engine::AssetStore::Of(world()).SetRoot(dir.Path());
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directories(dir / "templates");
  // The item has the references it needs but no kind field, which is the first problem expected
  // below.
  engine::testing::WriteFileBytes(dir / "templates/brick.json", R"({"template": {"name": "brick",
    "components": [{"type": "ResourceItem", "fields": {"resourceName": "brick",
      "resourceIcon": "icon_brick", "resourceStat_Drop": {"ref": "brick"},
      "objectRigidBody": {"ref": "brick"}, "resourceCollider": {"ref": "brick"}}},
      {"type": "ResourceStat_Drop", "fields": {"triggerHelper": {"ref": "brick"}}},
      {"type": "TriggerHelper"}, {"type": "Rigidbody"}, {"type": "BoxCollider"}]}})");
  engine::testing::WriteFileBytes(dir / "data/items.json", R"({"asset": "ResourceItemsList",
    "fields": {"resourceItemsList": [{"template": "templates/brick"}]}})");
  // Problems do not make the load fail: the catalogue is still returned and the faults appear only
  // in the log.
  ASSERT_NE(engine::Assets::Load<ResourceItemsList>("data/items"), nullptr)
      << ::testing::PrintToString(log().Texts());
  const std::string at = "items: catalogue assets/data/items.json: ";
  // Here the item is identified by its template file, where the in-memory cases above show its
  // name in quotes.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error,
                             at + "item 0 (assets/templates/brick.json): ResourceItem.kind is "
                                  "not set"))
      << ::testing::PrintToString(log().Texts());
  // Brick is the only entry, so the other kinds have no template; stone is checked as one of them.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, at + "no template for the kind \"stone\""));
}

}  // namespace
