/*
 * Checks that the layer asset and the layer constants in code agree, that loading the asset gives
 * the collision pairs listed here, and that a bad asset is refused as a whole. The first two tests
 * call GameLayers::Load and then question the world's PhysicsSystem, so the load has to come
 * before the lookups. The last test points the AssetStore at a temporary directory first, which
 * makes the same Load read a broken file.
 */
#include "game/items/game_layers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/physics/physics_system.h"
#include "tests/support/world_fixture.h"

namespace {

class GameLayersTest : public testkit::WorldTest {
 protected:
  engine::PhysicsSystem& physics() { return engine::PhysicsSystem::Of(world()); }
};

struct NamedLayer {
  int layer;
  const char* name;
};

TEST_F(GameLayersTest, TheAssetNamesTheLayersTheCodeUses) {
  ASSERT_TRUE(GameLayers::Load(world()));
  for (const NamedLayer& l :
       {NamedLayer{GameLayers::kGround, "ground"}, NamedLayer{GameLayers::kVehicle, "vehicle"},
        NamedLayer{GameLayers::kItems, "items"}, NamedLayer{GameLayers::kPickup, "pickup"},
        NamedLayer{GameLayers::kToolReach, "toolReach"},
        NamedLayer{GameLayers::kDetector, "detector"},
        NamedLayer{GameLayers::kDamageable, "damageable"},
        NamedLayer{GameLayers::kStation, "station"},
        NamedLayer{GameLayers::kOrderPlace, "orderPlace"}})
    EXPECT_EQ(physics().NameToLayer(l.name), l.layer) << l.name;
  // A good asset must load without a word in the log, not just return true.
  EXPECT_TRUE(log().Lines().empty());
}

struct PairCase {
  int a, b;
  bool collide;
  const char* why;
};

TEST_F(GameLayersTest, TheMatrixIsWhatTheGameReliesOn) {
  ASSERT_TRUE(GameLayers::Load(world()));
  using namespace GameLayers;
  // Each pair is asked in one order only, and its reason is printed when the answer differs.
  for (const PairCase& c : {
           PairCase{kItems, kGround, true, "items land on the ground"},
           PairCase{kItems, kVehicle, false, "items are not pushed by the vehicle"},
           PairCase{kItems, kItems, false, "items do not stack up on each other"},
           PairCase{kPickup, kVehicle, true, "a pickup trigger finds the pile"},
           PairCase{kPickup, kItems, false, "pickup triggers ignore other items"},
           PairCase{kPickup, kPickup, false, "pickup triggers ignore each other"},
           PairCase{kPickup, kGround, false, "pickup triggers ignore the ground"},
           PairCase{kDetector, kDamageable, true, "the detector meets hit volumes"},
           PairCase{kToolReach, kDamageable, true, "a tool's reach meets hit volumes"},
           PairCase{kDetector, kVehicle, false, "the detector ignores its own vehicle"},
           PairCase{kDamageable, kItems, false, "flying items do not hit trees"},
           PairCase{kStation, kVehicle, true, "a station sees the vehicle"},
           PairCase{kStation, kItems, false, "a station ignores loose items"},
           PairCase{kOrderPlace, kVehicle, true, "an order place sees the vehicle"},
           PairCase{kOrderPlace, kDetector, false, "an order place ignores harvest volumes"},
       })
    EXPECT_EQ(physics().LayersCollide(c.a, c.b), c.collide) << c.why;
}

TEST_F(GameLayersTest, AWrongAssetIsOneErrorLineNamingFileAndField) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("bh-layers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "data");
  // The misspelt "vehicel" sits in the second entry. Entries are counted from 0, so the error
  // below speaks of item 1 and adds the entry's name, pickup.
  std::ofstream(root / "data/physicsLayers.json") << R"({"asset": "PhysicsLayers", "fields": {
    "layers": [{"index": 8, "name": "vehicle"}, {"index": 10, "name": "pickup", "only": ["vehicel"]}]}})";
  engine::AssetStore::Of(world()).SetRoot(root);
  // A mark set by hand before the load. If Load cleared or partly filled the matrix before finding
  // the error, this pair could be lost.
  physics().IgnoreLayerCollision(3, 4, true);

  EXPECT_FALSE(GameLayers::Load(world()));
  EXPECT_EQ(log().Texts(),
            std::vector<std::string>{
                "assets: assets/data/physicsLayers.json: PhysicsLayers.layers: item 1 (pickup): "
                "only: unknown layer \"vehicel\""});
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(3, 4)) << "the matrix is left as it was";

  // The checks above are EXPECTs, which do not leave the test, so the directory is removed even
  // when one of them fails.
  std::filesystem::remove_all(root);
}

}  // namespace
