// The level checks of `brickhaul validate`: the shipped levels pass, and a copy of the assets
// with one fault of each kind put in (a factory taken away, an unlock dropped from the chain,
// a building standing on an intake) fails with the line that names it.
#include "app/level_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_paths.h"
#include "engine/log/log.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

class LevelChecksTest : public ::testing::Test {
 protected:
  // A copy of the assets with `edit` applied to scenes/<scene>.json.
  fs::path Broken(const std::string& scene, const std::function<void(ordered_json&)>& edit) {
    const fs::path root = dir_ / "assets";
    fs::copy(engine::DefaultAssetRoot(), root, fs::copy_options::recursive);
    const fs::path file = root / "scenes" / (scene + ".json");
    ordered_json doc = ordered_json::parse(std::ifstream(file));
    edit(doc);
    std::ofstream(file) << doc.dump(1);
    return root;
  }
  static ordered_json& Named(ordered_json& list, const std::string& name) {
    for (ordered_json& o : list)
      if (o.value("name", "") == name) return o;
    ADD_FAILURE() << "no " << name;
    return list[0];
  }
  bool Logged(const std::string& start) const {
    std::string errors;
    for (const engine::LogLine& line : log_.Lines()) {
      if (line.level != engine::LogLevel::Error) continue;
      if (line.text.rfind(start, 0) == 0) return true;
      errors += line.text + "\n";
    }
    ADD_FAILURE() << "no error line starting \"" << start << "\"; the errors:\n" << errors;
    return false;
  }

  engine::testing::TempDir dir_;
  engine::LogCapture log_;
};

TEST_F(LevelChecksTest, TheShippedLevelsAreSound) {
  EXPECT_EQ(CheckLevels(engine::DefaultAssetRoot()), 0);
  EXPECT_TRUE(log_.Contains("levels: level3 is sound"));
}

TEST_F(LevelChecksTest, AnOrderForAKindNothingMakesIsAFault) {
  // Without its sawmill level 3 has no planks, which the forge and the lodge ask for.
  const fs::path root = Broken("level3", [](ordered_json& doc) {
    ordered_json& stations = Named(doc["objects"], "Stations")["children"];
    stations.erase(stations.begin());  // the sawmill comes first
    ordered_json& camp = Named(Named(doc["objects"], "Sites")["children"], "CampSite");
    ordered_json& next = camp["set"]["Construction:OrderCompletion_NormalBuilding.nextBuildings"];
    next.erase(next.end() - 1);  // and the camp unlocked it last
  });
  EXPECT_GT(CheckLevels(root), 0);
  EXPECT_TRUE(Logged("levels: level3: Sites/ForgeSite/Construction asks for woodPlank"));
}

TEST_F(LevelChecksTest, ASiteThatNoReachedSiteUnlocksIsAFault) {
  // The granary unlocked only by the town hall, which only the granary's chain leads to.
  const fs::path root = Broken("level2", [](ordered_json& doc) {
    ordered_json& sites = Named(doc["objects"], "Sites")["children"];
    Named(sites, "CottageSite")["set"]["Construction:OrderCompletion_Building.nextBuildings"] =
        ordered_json::array();
    Named(sites, "TownHallSite")["set"]["Construction:OrderCompletion_Building.nextBuildings"] =
        ordered_json::array({{{"ref", "Sites/GranarySite"}}});
  });
  EXPECT_GT(CheckLevels(root), 0);
  EXPECT_TRUE(Logged("levels: level2: site Sites/GranarySite is never unlocked"));
  EXPECT_TRUE(Logged("levels: level2: site Sites/TownHallSite is never unlocked"));
}

TEST_F(LevelChecksTest, AnIntakeBehindAWallIsAFault) {
  // The cottage (its footprint with it) moved onto the sawmill's intake.
  const fs::path root = Broken("level2", [](ordered_json& doc) {
    ordered_json& site = Named(Named(doc["objects"], "Sites")["children"], "CottageSite");
    site["position"] = {-19.6, 0, 2.3};
  });
  EXPECT_GT(CheckLevels(root), 0);
  EXPECT_TRUE(Logged("levels: level2: Stations/Sawmill/Intake at"));
}

}  // namespace
