// Every level scene agrees with its description (assets/levels/<scene>.json, which
// scripts/make-level writes the scene's level parts from): each site and station stands where
// the description puts it with its footprint, each pad the vehicle drives onto is where the
// description says (so a template's moved trigger shows here), the vehicle starts at the
// description's start, the level-progress circle counts the described sites, and the start-up
// scene lists the described levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_paths.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/hud/level_progress_driver.h"
#include "game/items/game_layers.h"
#include "game/orders/order_manager.h"
#include "game/vehicle/player_manager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The descriptions are read from disk as JSON and compared with two things: the level list in the
// start-up scene's own JSON, and the live objects of each loaded scene. The scene test picks its
// description by scene name, marks the described keys completed in an in-memory store, and only
// then builds the world, loads the scene and steps one frame. Lookups by slash-separated path then
// fetch the objects whose positions, sizes and keys are compared. The store and analytics are
// process-wide, so the fixture replaces them for each test.
std::vector<json> Descriptions() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(engine::DefaultAssetRoot() / "levels"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory iteration order is unspecified; sorting makes the order the same on every run.
  std::sort(files.begin(), files.end());
  std::vector<json> out;
  for (const fs::path& file : files)
    out.push_back(json::parse(std::ifstream(file)));
  return out;
}

// The parameter is a scene name. The world starts out null so that a test can fill the store
// before it creates one.
class LevelDescriptionTest : public ::testing::TestWithParam<std::string> {
 protected:
  LevelDescriptionTest() {
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  }
  // The world goes first, while the store and analytics are still set, so nothing torn down with
  // it finds them already cleared.
  ~LevelDescriptionTest() override {
    world.reset();
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }
  // Every site complete, so every station and pad is shown.
  static void CompleteAll(const json& desc) {
    for (const json& e : desc["sites"])
      engine::Store::SetInt(e["saveKey"].get<std::string>() + "_isCompleted", 1);
    for (const json& key : desc["marketKeys"])
      engine::Store::SetInt(key.get<std::string>() + "_isCompleted", 1);
  }
  // Splits at the first slash: "Sites/house/Footprint" finds the root "Sites", then
  // "house/Footprint" below it. A path without a slash returns the root itself, and a missing step
  // gives null.
  engine::GameObject* At(const std::string& path) const {
    const size_t slash = path.find('/');
    engine::GameObject* root = world->Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
  }
  std::unique_ptr<engine::World> world;
};

TEST(LevelDescriptions, TheStartUpSceneListsEveryDescribedLevel) {
  std::set<std::string> described;
  for (const json& desc : Descriptions())
    described.insert(desc["levelScene"].get<std::string>());
  const json startup =
      json::parse(std::ifstream(engine::DefaultAssetRoot() / "scenes" / "startup.json"));
  std::set<std::string> listed;
  for (const json& o : startup["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c["type"] == "LevelManager")
        for (const json& scene : c["fields"]["allScenes"])
          listed.insert(scene.get<std::string>());
  // Both sides are sets, so order and repeated entries don't count, but a name missing from either
  // side fails.
  EXPECT_EQ(listed, described);
  // Two empty sets would compare equal, so this also demands that descriptions were found.
  EXPECT_GE(described.size(), 3u);
}

TEST_P(LevelDescriptionTest, TheSceneStandsWhereItsDescriptionSays) {
  json desc;
  // Without a match desc stays null, which the assertion below reports.
  for (const json& d : Descriptions())
    if (d["levelScene"] == GetParam()) desc = d;
  ASSERT_FALSE(desc.is_null()) << "no description for " << GetParam();
  CompleteAll(desc);
  world = std::make_unique<engine::World>();
  ASSERT_TRUE(GameLayers::Load(*world));
  engine::InputSystem::Install(*world).SetScreenSize(720, 1280);
  engine::UISystem::Install(*world);
  ASSERT_TRUE(engine::SceneManager::Of(*world).LoadNow(GetParam()).ok);
  world->Step(1.0f / 60);

  // Described positions are [x, z] pairs, so height is not compared. Each axis may differ by less
  // than 0.05: for a described 10, 10.04 passes and 10.06 fails.
  const auto near = [](const engine::Vector3& p, const json& xz) {
    return std::fabs(p.x - xz[0].get<float>()) < 0.05f &&
           std::fabs(p.z - xz[1].get<float>()) < 0.05f;
  };
  for (const char* group : {"sites", "stations"}) {
    const std::string parent = std::string(group) == "sites" ? "Sites/" : "Stations/";
    for (const json& e : desc[group]) {
      const std::string path = parent + e["name"].get<std::string>();
      engine::GameObject* object = At(path);
      ASSERT_NE(object, nullptr) << GetParam() << ": " << path;
      EXPECT_TRUE(near(object->transform().position(), e["at"])) << GetParam() << ": " << path;
      if (e.contains("saveKey")) {
        const auto* manager = object->GetComponentInChildren<OrderManager>(true);
        ASSERT_NE(manager, nullptr) << path;
        EXPECT_EQ(manager->saveKey, e["saveKey"].get<std::string>()) << GetParam() << ": " << path;
      }
      if (e.contains("footprint")) {
        engine::GameObject* footprint = At(path + "/Footprint");
        ASSERT_NE(footprint, nullptr) << path;
        auto* box = footprint->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << path;
        // The footprint's size has three entries, so z is at index 2. It is compared with the
        // collider's own size, before any transform scale.
        EXPECT_FLOAT_EQ(box->size().x, e["footprint"]["size"][0].get<float>()) << path;
        EXPECT_FLOAT_EQ(box->size().z, e["footprint"]["size"][2].get<float>()) << path;
      }
      // A named copy keeps the object alive while items() refers to it in the loop. An entry
      // without pads gives an empty object and no passes.
      const json pads = e.value("pads", json::object());
      for (const auto& [child, xz] : pads.items()) {
        engine::GameObject* pad = At(path + "/" + child);
        ASSERT_NE(pad, nullptr) << GetParam() << ": " << path << "/" << child;
        EXPECT_TRUE(near(pad->transform().position(), xz))
            << GetParam() << ": " << path << "/" << child << " stands at "
            << pad->transform().position().x << ", " << pad->transform().position().z
            << "; the description says " << xz.dump();
      }
    }
  }
  ASSERT_NE(PlayerManager::instance.Get(), nullptr);
  EXPECT_TRUE(near(PlayerManager::instance->transform().position(), desc["start"]));
  EXPECT_TRUE(near(At("CapacityUpgrade")->transform().position(), desc["upgradePad"]));
  const auto* driver = world->FindObjectOfType<LevelProgressDriver>();
  ASSERT_NE(driver, nullptr);
  // The count alone would accept an empty reference, so each entry is also tested below.
  EXPECT_EQ(driver->sites.size(), desc["sites"].size());
  for (const auto& site : driver->sites)
    EXPECT_TRUE(site) << GetParam() << ": a progress entry names no site";
}

// Each name must equal a description's levelScene. A new level gets the scene test only once it is
// added here.
INSTANTIATE_TEST_SUITE_P(Levels, LevelDescriptionTest,
                         ::testing::Values("playable", "level2", "level3"));

}  // namespace
