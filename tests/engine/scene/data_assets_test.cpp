// Data assets: loaded once per path, typed, referring to other assets and templates, made in
// code; OnLoaded once everything they refer to is in place.
#include <gtest/gtest.h>

#include "tests/engine/scene/content_fixture.h"

namespace scenetest {
namespace {

class DataAssetTest : public ContentTest {};

TEST_F(DataAssetTest, LoadsOnceWithFieldsAndReferencesToAssetsAndTemplates) {
  Write("data/input", R"({"asset": "TestInput", "name": "Pointer", "fields": {"sensitivity": 4}})");
  Write("data/catalog", R"({"asset": "TestCatalog", "name": "Items", "fields": {
    "items": ["brick", "log"], "input": {"asset": "data/input"},
    "itemTemplate": {"template": "templates/item"}}})");
  Write("templates/item",
        R"({"template": {"name": "Item", "components": [{"type": "TestProbe"}]}})");

  // The catalog is loaded first, so the store fetches data/input through its reference; the direct
  // Load further down must return that same object, with OnLoaded still at one call.
  auto* catalog = engine::Assets::Load<TestCatalog>("data/catalog");
  ASSERT_NE(catalog, nullptr) << ::testing::PrintToString(log().Texts());
  EXPECT_EQ(catalog->Name(), "Items");
  EXPECT_EQ(catalog->items, (std::vector<std::string>{"brick", "log"}));
  auto* input = engine::Assets::Load<TestInput>("data/input");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(catalog->input.Get(), input);
  EXPECT_FLOAT_EQ(input->sensitivity, 4);
  EXPECT_EQ(input->loadedCalls, 1);
  EXPECT_EQ(catalog->itemTemplate.Get(), engine::Assets::LoadTemplate("templates/item"));
  EXPECT_EQ(engine::Assets::Load<TestCatalog>("data/catalog"), catalog);
  // A base type finds it too.
  EXPECT_EQ(engine::Assets::Load<engine::Asset>("data/catalog"), catalog);
  EXPECT_EQ(store().PathOf(*catalog), "data/catalog");
}

// data/a points to data/b and data/b points back, so loading has to link an asset that is itself
// still being loaded rather than start it again. Both ends are compared by address.
TEST_F(DataAssetTest, AssetsReferringToEachOtherLoadAndGetOnLoadedOnce) {
  Write("data/a", R"({"asset": "TestCatalog", "fields": {"next": {"asset": "data/b"}}})");
  Write("data/b", R"({"asset": "TestCatalog", "fields": {"next": {"asset": "data/a"}}})");
  auto* a = engine::Assets::Load<TestCatalog>("data/a");
  ASSERT_NE(a, nullptr) << ::testing::PrintToString(log().Texts());
  auto* b = engine::Assets::Load<TestCatalog>("data/b");
  EXPECT_EQ(a->next.Get(), b);
  EXPECT_EQ(b->next.Get(), a);
}

TEST_F(DataAssetTest, FailedLoadDropsTheAssetsItBroughtIn) {
  Write("data/input", R"({"asset": "TestInput"})");
  Write("data/bad", R"({"asset": "TestCatalog", "fields": {"input": {"asset": "data/input"},
    "items": [1]}})");
  // Taken before the load, so an equal count afterwards shows that neither the rejected catalog
  // nor the input it refers to is left alive. Item 0 of items is the number 1 where a string is
  // needed, which fails the whole asset.
  const size_t live = engine::registry::LiveCount();
  EXPECT_EQ(engine::Assets::Load<TestCatalog>("data/bad"), nullptr);
  EXPECT_EQ(log().Texts(), (std::vector<std::string>{
                               "assets: assets/data/bad.json: TestCatalog.items: item 0: expected "
                               "a text, got 1"}));
  EXPECT_EQ(engine::registry::LiveCount(), live);
  // Loaded afresh later, with its OnLoaded then.
  auto* input = engine::Assets::Load<TestInput>("data/input");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->loadedCalls, 1);
}

TEST_F(DataAssetTest, AssetsMadeInCodeBelongToTheStoreOfTheirWorld) {
  auto* made = engine::Assets::Create<TestInput>("Scripted");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "Scripted");
  EXPECT_EQ(made->loadedCalls, 0);  // its maker calls OnLoaded
  EXPECT_TRUE(store().PathOf(*made).empty());
  // A Ref notices that its target is gone and tests false, whereas the raw pointer made would
  // dangle after the reset.
  engine::Ref<TestInput> ref = made;
  world_.reset();  // the store goes with its World
  EXPECT_FALSE(ref);
}

TEST_F(DataAssetTest, EachWorldHasItsOwnStore) {
  Write("data/input", R"({"asset": "TestInput"})");
  auto* first = engine::Assets::Load<TestInput>("data/input");
  engine::World second;  // now World::Current()
  // Both stores read the same folder, so the differing pointers come from the separate stores and
  // not from different files.
  engine::AssetStore::Of(second).SetRoot(root());
  auto* other = engine::Assets::Load<TestInput>("data/input");
  // Both must be non-null first, since a failed load on one side would also make the pointers
  // differ.
  ASSERT_TRUE(first && other);
  EXPECT_NE(first, other);
}

}  // namespace
}  // namespace scenetest
