// Designer references the game cannot do without: a scene that leaves one empty does not load,
// and the one error line names the file, the object and the field.
#include <gtest/gtest.h>

#include "engine/assets/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/storage/temp_dir.h"
#include "tests/support/world_fixture.h"

namespace {

// One type with no fields set and the field its error must name. Both strings go into the expected
// message as they stand, so they have to match the scene names letter for letter, odd spellings
// included.
struct RequiredCase {
  const char* type;
  const char* field;  // the first required field of the type, base fields first
};

// Runs once per RequiredCase, each time with a new world and an empty asset folder of its own, so
// no case sees another's scene file.
class RequiredFieldTest : public testkit::WorldTest,
                          public ::testing::WithParamInterface<RequiredCase> {
 protected:
  // dir_ is declared below, but members are initialised before the constructor body runs, so its
  // path exists here. The root has to be set before the test calls LoadNow.
  RequiredFieldTest() { engine::AssetStore::Of(world()).SetRoot(dir_.Path()); }
  engine::testing::TempDir dir_;
};

TEST_P(RequiredFieldTest, SceneLeavingItEmptyDoesNotLoad) {
  const RequiredCase& c = GetParam();
  std::filesystem::create_directories(dir_ / "scenes");
  // The component is given a type and nothing else, which leaves its required fields empty. Thing
  // sits inside Site so that the message has to give the whole object path, not just the last
  // name.
  engine::testing::WriteFileBytes(dir_ / "scenes/s.json",
                                  std::string(R"({"objects": [{"name": "Site", "children": [
                                    {"name": "Thing", "components": [{"type": ")") +
                                      c.type + R"("}]}]}]})");
  const engine::LoadResult result = engine::SceneManager::Of(world()).LoadNow("s");
  EXPECT_FALSE(result.ok);
  // The whole text is compared, so a second complaint or another field first would fail. For
  // SplashManager it is "assets/scenes/s.json: Site/Thing: SplashManager.splashSolo: required, but
  // not set"; the path starts with assets/ although the root is a temporary folder.
  EXPECT_EQ(result.error, std::string("assets/scenes/s.json: Site/Thing: ") + c.type + "." +
                              c.field + ": required, but not set");
  // A refused scene must leave nothing behind, not even the objects that come before the error.
  EXPECT_EQ(world().Find("Thing"), nullptr);
}

// The type name becomes the test name. GoogleTest wants these names unique, so a type can have one
// row here; a type with several required fields is listed with the first one reported.
INSTANTIATE_TEST_SUITE_P(
    Game, RequiredFieldTest,
    ::testing::Values(
        RequiredCase{"SplashObjectHelper", "splashObjectMovemenet"},
        RequiredCase{"SplashManager", "splashSolo"},
        RequiredCase{"ResourceItem", "resourceStat_Drop"},
        RequiredCase{"ResourceStat_Drop", "triggerHelper"},
        RequiredCase{"ResourceStat_Collect", "stackable"},
        RequiredCase{"CanvasControl_CashCollection", "amountText"},
        RequiredCase{"CanvasControl_FullCapacity", "stackPlace"},
        RequiredCase{"TextureManager", "material"}, RequiredCase{"PlayerManager", "textureManager"},
        RequiredCase{"SimpleCar", "inputProvider"},
        RequiredCase{"DevDropItems", "resourceItemsList"},
        RequiredCase{"DevAddTestItem", "stackPlace"},
        RequiredCase{"DecorManager", "decorRoomParent"},
        RequiredCase{"DecorScroll", "decorScrollButton"},
        RequiredCase{"DecorProgress", "decorScroll"}, RequiredCase{"UIManager", "decorManager"},
        RequiredCase{"Damageable", "damagerToolTemplate"},
        RequiredCase{"DamageableResource", "damageable"},
        RequiredCase{"DamageablePart", "damagerToolTemplate"},
        RequiredCase{"DamageableGraphic", "damageable"},
        RequiredCase{"DamagerAgent", "damagerAgentAnimator"},
        RequiredCase{"DamagerEffect", "damagerAgent"},
        RequiredCase{"SellMarket", "deployTransform"}, RequiredCase{"CashCollect", "triggerHelper"},
        RequiredCase{"CashProducerManager", "resourceItem"},
        RequiredCase{"FactoryInput", "factoryManager"},
        RequiredCase{"FactoryOutput", "factoryManager"},
        RequiredCase{"FactoryCapacityUI", "stackPlace"},
        RequiredCase{"FactoryManager", "stackPlace_input"},
        RequiredCase{"SellPackManager", "sellMarketOrderObject"},
        RequiredCase{"DamagerTool", "effectAreaTrigger"},
        RequiredCase{"BladeHandler", "damageableTriggerHelper"},
        RequiredCase{"OrderManager", "resourceItemsList"},
        RequiredCase{"OrderUIManager", "uiParent"}, RequiredCase{"OrderPlace", "orderResource"},
        RequiredCase{"BuildingCreate", "orderManager"},
        RequiredCase{"BuildingCreateEffect", "buildingCreate"},
        RequiredCase{"OrderCompletion_Building", "orderManager"}),
    [](const auto& info) { return std::string(info.param.type); });

}  // namespace
