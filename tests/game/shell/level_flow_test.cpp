/*
 * Follows a stored level number to the scene it opens, either directly or through a loading screen
 * with a progress bar. The fixture supplies an in-memory store and a temporary folder of empty
 * scenes, and MakeStartup wires the resources and the level manager that the static LevelManager
 * calls rely on. Scene changes are requested first and take effect in a later Step, so the tests
 * step before asking which scene is active. The loading bar tests add a loader and follow its fill
 * frame by frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/shell/cash.h"
#include "game/shell/game_resource_manager.h"
#include "game/shell/level_manager.h"
#include "game/shell/level_number.h"
#include "game/shell/loading_scene.h"
#include "tests/support/world_fixture.h"

using engine::Store;

namespace {

// Owns the cash and level resources that the components in the world point to, along with the
// scene files on disk.
class LevelFlowTest : public testkit::WorldTest {
 protected:
  LevelFlowTest() {
    Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name, so tests of this fixture do not share files; clearing it
    // first removes what an interrupted run may have left.
    root_ = std::filesystem::temp_directory_path() / ("bh-levels-" + std::string(info->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    // These scenes hold no objects, so a test that needs a manager after a switch has to carry one
    // over itself.
    for (const char* name : {"level1", "level2", "level3", "loading"})
      std::ofstream(root_ / "scenes" / (std::string(name) + ".json"))
          << R"({"scene": ")" << name << R"(", "objects": []})";
    engine::AssetStore::Of(world()).SetRoot(root_);
  }
  ~LevelFlowTest() override {
    // The world has to go first: its components hold raw pointers to cash and level, which are
    // members of this class and would otherwise be destroyed before the base class's world.
    world_.reset();
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }

  // A start-up scene: resources, then the level manager.
  LevelManager* MakeStartup(std::vector<std::string> scenes, std::string loadingScene = {}) {
    // Stays inactive until the fields are filled, so both components wake fully wired. They share
    // one object, so destroying the manager's object removes the resources too.
    engine::GameObject* go = MakeInactive("startup");
    auto* resources = go->AddComponent<GameResourceManager>();
    resources->cash = cash.get();
    resources->levelNumber = level.get();
    auto* manager = go->AddComponent<LevelManager>();
    manager->allScenes = std::move(scenes);
    manager->loadingScene = std::move(loadingScene);
    go->SetActive(true);
    return manager;
  }

  std::string Active() { return engine::SceneManager::GetActiveScene().name; }

  std::filesystem::path root_;
  std::unique_ptr<Cash> cash = std::make_unique<Cash>();
  std::unique_ptr<LevelNumber> level = std::make_unique<LevelNumber>();
};

// Numbers start at 1, so with three scenes number n opens entry (n - 1) % 3: 4 gives 0, which is
// level1, and 8 gives 1, which is level2.
TEST_F(LevelFlowTest, StoredLevelWrapsAroundTheList) {
  struct Case {
    int stored;
    const char* scene;
  };
  for (const Case& c :
       {Case{1, "level1"}, Case{3, "level3"}, Case{4, "level1"}, Case{8, "level2"}}) {
    Store::SetInt("LN", c.stored);
    LevelManager* manager = MakeStartup({"level1", "level2", "level3"});
    EXPECT_EQ(LevelManager::LevelSceneName(), c.scene) << "level " << c.stored;
    // Removed before the next round, so the next case's manager does not meet this one.
    world().DestroyImmediate(&manager->gameObject());
  }
}

TEST_F(LevelFlowTest, LoadingOpensTheStoredLevelBeforeItsFirstFrame) {
  Store::SetInt("LN", 2);
  LevelManager* manager = MakeStartup({"level1", "level2", "level3"});
  manager->gameObject().AddComponent<Loading>();
  Step();
  EXPECT_EQ(Active(), "level2");
}

TEST_F(LevelFlowTest, NextLevelStoresTheNumberBeforeLoading) {
  Store::SetInt("LN", 3);
  MakeStartup({"level1", "level2", "level3"});
  LevelManager::NextLevel();
  EXPECT_EQ(Store::GetInt("LN", 0), 4);  // stored at once, before the switch
  Step();
  EXPECT_EQ(Active(), "level1");
}

TEST_F(LevelFlowTest, AKeptManagerOutlivesTheSceneAndASecondOneGoes) {
  Store::SetInt("LN", 1);
  engine::GameObject* resources = MakeInactive("resources");
  auto* gameResources = resources->AddComponent<GameResourceManager>();
  gameResources->cash = cash.get();
  gameResources->levelNumber = level.get();
  resources->SetActive(true);
  world().DontDestroyOnLoad(*resources);  // stands in for the level scene's own
  engine::GameObject* go = MakeInactive("levels");
  auto* manager = go->AddComponent<LevelManager>();
  // A Ref turns false once its object is destroyed, so it can be tested after the scene change,
  // where a raw pointer could dangle.
  const engine::Ref<LevelManager> kept = manager;
  manager->allScenes = {"level1", "level2", "level3"};
  manager->keepAcrossScenes = true;
  go->SetActive(true);
  engine::SceneManager::LoadScene("level1");
  Step();
  ASSERT_EQ(Active(), "level1");
  ASSERT_TRUE(kept) << "the kept manager went with the scene";

  // The start-up scene opened again: its kept manager leaves, the first one stays in charge.
  engine::GameObject* again = MakeInactive("levels");
  auto* second = again->AddComponent<LevelManager>();
  const engine::Ref<LevelManager> secondRef = second;
  // The list differs on purpose: number 2 opens level2 from the first manager's list but would
  // open level3 from this one, so the final scene tells which manager answered.
  second->allScenes = {"level3"};
  second->keepAcrossScenes = true;
  again->SetActive(true);
  Step();
  EXPECT_FALSE(secondRef);
  LevelManager::NextLevel();  // reached from the level scene
  Step();
  EXPECT_EQ(Active(), "level2");
  EXPECT_EQ(Store::GetInt("LN"), 2);
}

TEST_F(LevelFlowTest, BadListsAndNumbersAreOneErrorLine) {
  MakeStartup({});
  LevelManager::LoadLevel();
  Step();
  EXPECT_TRUE(log().Contains("levels: LevelManager on 'startup': allScenes is empty"));

  // A stored number no level can have reads as the first level, said once by the store.
  Store::SetInt("LN", 0);
  MakeStartup({"level1", "level2"});
  EXPECT_EQ(LevelManager::LevelSceneName(), "level1");
  // The upper bound is one below the largest 32-bit int, so adding 1 for the next level still
  // fits.
  EXPECT_TRUE(log().Contains(
      "store: 'LN' holds 0 where a number in 1..2147483646 was expected; reading the fallback "
      "instead"));
  // One set below 1 in play opens the first level too.
  LevelNumber::SetValue(-3);
  EXPECT_EQ(LevelManager::LevelSceneName(), "level1");
  EXPECT_TRUE(log().Contains("levels: level number -3 is below 1; opening the first level"));
}

TEST_F(LevelFlowTest, LevelGoesThroughTheLoadingSceneWhenOneIsSet) {
  Store::SetInt("LN", 3);
  MakeStartup({"level1", "level2", "level3"}, "loading");
  LevelManager::LoadLevel();
  Step();
  EXPECT_EQ(Active(), "loading");
  // The loading scene is opened in place of the level, whose name is kept here for the loader to
  // pick up.
  EXPECT_EQ(LevelManager::PendingLevel(), "level3");

  engine::GameObject* go = Make("loader");
  auto* loader = go->AddComponent<LoadingScene>();
  // With no sceneName of its own the loader takes the pending level; once set, its own name wins.
  // No frame runs after this, so only the choice of target is tested.
  EXPECT_EQ(loader->Target(), "level3");
  loader->sceneName = "level1";
  EXPECT_EQ(loader->Target(), "level1");
}

class LoadingBarTest : public LevelFlowTest {
 protected:
  // Hands the loader its target, bar and steps while inactive, so it starts with them in place.
  // The bar is a child of the loader's object and goes when that object does.
  LoadingScene* MakeLoader(std::vector<LoadingDataClass> steps, const std::string& scene) {
    engine::GameObject* go = MakeInactive("loader");
    bar = Make("bar", go)->AddComponent<engine::Image>();
    auto* loader = go->AddComponent<LoadingScene>();
    loader->sceneName = scene;
    loader->fillBar = bar;
    loader->loadingDataList = std::move(steps);
    go->SetActive(true);
    return loader;
  }
  engine::Image* bar = nullptr;
};

TEST_F(LoadingBarTest, EmptyStepListHoldsAtATenthThenFillsAndSwitches) {
  LoadingScene* loader = MakeLoader({}, "level2");
  const float dt = 0.1f;
  Step(dt);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.1f);  // the real load has not reached 0.9 yet
  int frames = 1;
  // Counting includes the step above, and the limit of 200 frames, or 20 s, ends the loop if the
  // switch never comes.
  while (Active() != "level2" && frames < 200) {
    const float before = loader ? bar->fillAmount : 0;
    Step(dt);
    ++frames;
    // The bar belongs to the scene being left, so it is checked only while the switch has not
    // happened.
    if (Active() != "level2") {
      EXPECT_GE(bar->fillAmount, before);
      EXPECT_LE(bar->fillAmount, 1.1f);
    }
  }
  EXPECT_EQ(Active(), "level2");
  // 0.3 per second from 0 to past 0.95: a little over 3.2 s, plus the frames of the load.
  EXPECT_GE(frames * dt, 3.2f);
  EXPECT_LE(frames * dt, 4.0f);
}

TEST_F(LoadingBarTest, StepsFillTowardTheirPercentUntilTheirTimeComes) {
  // An entry pairs a target percent with the second, counted from the start, at which it is
  // dropped from the list.
  LoadingScene* loader = MakeLoader({{20, 1.0f}, {50, 3.0f}}, "level3");
  // Up to 0.2 in the first second (0.3 per second stops at the step's 20 percent).
  for (int i = 0; i < 10; ++i)
    Step(0.1f);
  // Increments of 0.03 do not land on 0.2: seven make 0.21, so the tolerance has to allow an
  // overshoot of less than one frame.
  EXPECT_NEAR(loader->fillPerc_current, 0.21f, 0.011f);
  EXPECT_EQ(loader->loadingDataList.size(), 2u);
  Step(0.1f);
  EXPECT_EQ(loader->loadingDataList.size(), 1u);  // its time came
  for (int i = 0; i < 19; ++i)
    Step(0.1f);
  // Ten more increments from 0.21 make 0.51, the first value past 50 percent, where the fill waits
  // for the 3 s mark.
  EXPECT_NEAR(loader->fillPerc_current, 0.51f, 0.011f);
  EXPECT_NE(Active(), "level3");
  // From 0.51 it takes 15 more frames to pass 0.95, so 40 leaves ample room.
  for (int i = 0; i < 40 && Active() != "level3"; ++i)
    Step(0.1f);
  EXPECT_EQ(Active(), "level3");
}

TEST_F(LoadingBarTest, MissingSceneKeepsTheLoadingScreen) {
  MakeLoader({}, "nowhere");
  for (int i = 0; i < 30; ++i)
    Step(0.1f);
  EXPECT_NE(Active(), "nowhere");
  bool named = false;
  // Looks only for an error that contains the scene name, leaving its wording free to change.
  for (const auto& line : log().Lines())
    named = named || (line.level == engine::LogLevel::Error &&
                      line.text.find("nowhere") != std::string::npos);
  EXPECT_TRUE(named);
}

}  // namespace
