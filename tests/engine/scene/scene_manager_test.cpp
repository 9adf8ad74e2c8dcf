// Opening scenes: replacing the current ones with destruction calls, kept objects, shared
// data assets, wiring in place before Awake, background loads held at 0.9.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/content_fixture.h"

namespace scenetest {
namespace {

using engine::GameObject;
using engine::SceneManager;
using ::testing::ElementsAre;

class SceneManagerTest : public ContentTest {
 protected:
  // Runs after ContentTest has set root_, so the scene files are in place before a test body
  // starts. FL has radius 0.3 where TestWheel defaults to 0.5, so a test can tell a loaded value
  // from a default. The motor reference names the object Wheels, whose TestBigMotor can fill a
  // TestMotor field because it derives from it. level2 gives no scene name and is known by its
  // file name.
  SceneManagerTest() {
    Write("data/input", R"({"asset": "TestInput", "fields": {"sensitivity": 3}})");
    // The car refers forwards to a wheel further down the file.
    Write("scenes/level1", R"({"scene": "level1", "objects": [
      {"name": "Player", "keep": true, "components": [{"type": "TestProbe"}]},
      {"name": "Car", "components": [{"type": "TestCar", "fields": {
         "wheel": {"ref": "Wheels/FL"}, "wheels": [{"ref": "Wheels/FL"}, {"ref": "Wheels/FR"}],
         "motor": {"ref": "Wheels"}, "input": {"asset": "data/input"}}}]},
      {"name": "Wheels", "components": [{"type": "TestBigMotor"}], "children": [
        {"name": "FL", "components": [{"type": "TestWheel", "fields": {"radius": 0.3}}]},
        {"name": "FR", "components": [{"type": "TestWheel"}]}]}]})");
    Write("scenes/level2", R"({"objects": [
      {"name": "Truck", "components": [{"type": "TestCar", "fields": {
         "input": {"asset": "data/input"}}}]}]})");
  }
  SceneManager& scenes() { return SceneManager::Of(world()); }
};

// A manager that must initialise before everything else in its scene.
class TestManager : public TestProbe {
  BH_OBJECT(TestManager, TestProbe)
};
BH_REFLECT(TestManager) {
  // The negative order puts this type's Awake and OnEnable before those of components with no
  // order set. The callbacks come from TestProbe, so its events look the same as a probe's.
  return engine::TypeBuilder<TestManager>("TestManager").Order(-1000).Build();
}

TEST_F(SceneManagerTest, ManagersWakeFirstWhereverTheFileListsThem) {
  // Listed last, and nested under an ordinary object; a template instance brings another.
  Write("templates/depot", R"({"template": {"name": "Depot", "components": [{"type": "TestProbe"}],
    "children": [{"name": "DepotManager", "components": [{"type": "TestManager"}]}]}})");
  Write("scenes/managed", R"({"objects": [
    {"name": "Tree", "components": [{"type": "TestProbe"}]},
    {"template": "templates/depot", "name": "Depot"},
    {"name": "Hall", "components": [{"type": "TestProbe"}], "children": [
      {"name": "Manager", "components": [{"type": "TestProbe"}, {"type": "TestManager"}]}]}]})");
  SceneManager::LoadScene("managed");
  Step();
  // Manager appears twice, as that object holds both types: its TestManager wakes in the ordered
  // group, its TestProbe at the end. Within each group objects go in file order, parent before
  // child, and each component gets OnEnable straight after its Awake.
  EXPECT_THAT(Events(), ElementsAre("Awake:DepotManager", "OnEnable:DepotManager", "Awake:Manager",
                                    "OnEnable:Manager", "Awake:Tree", "OnEnable:Tree",
                                    "Awake:Depot", "OnEnable:Depot", "Awake:Hall", "OnEnable:Hall",
                                    "Awake:Manager", "OnEnable:Manager"));
}

TEST_F(SceneManagerTest, LoadSceneReplacesTheCurrentSceneAtTheEndOfTheFrame) {
  Make("Old")->AddComponent<TestProbe>();
  GameObject* keeper = Make("Keeper");
  keeper->AddComponent<TestProbe>();
  world().DontDestroyOnLoad(*keeper);
  // Drops the events of the setup, so the list below holds only what the switch causes.
  Events().clear();

  SceneManager::LoadScene("level1");
  EXPECT_TRUE(Events().empty());  // nothing happens before the end of the frame
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
  Step();

  // The old scene went with its destruction calls before the new one woke up.
  EXPECT_THAT(Events(), ElementsAre("OnDisable:Old", "OnDestroy:Old", "Awake:Player",
                                    "OnEnable:Player", "Awake:Car"));
  EXPECT_EQ(SceneManager::GetActiveScene().name, "level1");
  EXPECT_EQ(world().Find("Old"), nullptr);
  EXPECT_EQ(world().Find("Keeper"), keeper);
  GameObject* player = world().Find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->scene(), engine::kKeptScene);

  // Awake saw the forward references with their loaded fields.
  auto* car = world().Find("Car")->GetComponent<TestCar>();
  EXPECT_EQ(car->awakeCalls, 1);
  // 0.3 is the radius from the file; this would read 0.5 if the wheel had not been filled in yet,
  // and -1 if the reference were still empty.
  EXPECT_FLOAT_EQ(car->awakeWheelRadius, 0.3f);
  EXPECT_EQ(car->awakeWheelCount, 2u);
  EXPECT_TRUE(car->awakeSawMotor);
  Steps(3);
  EXPECT_EQ(car->awakeCalls, 1);

  Events().clear();
  SceneManager::LoadScene("level2");
  Step();
  EXPECT_THAT(Events(), ElementsAre("OnDestroy:Car", "Awake:Truck"));
  EXPECT_EQ(world().Find("Player"), player);  // kept by its file
  EXPECT_EQ(world().Find("Keeper"), keeper);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "level2");
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(log().Texts());
}

TEST_F(SceneManagerTest, DataAssetsAreSharedBetweenScenesAndOutliveThem) {
  // LoadNow switches within the call, so no Step is needed before looking objects up.
  ASSERT_TRUE(scenes().LoadNow("level1"));
  // A Ref does not keep its target alive, so finding it still set after level2 loads shows that
  // the asset was held elsewhere while Car went away.
  engine::Ref<TestInput> input = world().Find("Car")->GetComponent<TestCar>()->input;
  ASSERT_TRUE(input);
  EXPECT_FLOAT_EQ(input->sensitivity, 3);
  EXPECT_EQ(input->Name(), "input");  // no "name" in the file: the file's name
  ASSERT_TRUE(scenes().LoadNow("level2"));
  EXPECT_EQ(world().Find("Car"), nullptr);
  ASSERT_TRUE(input);
  EXPECT_EQ(world().Find("Truck")->GetComponent<TestCar>()->input.Get(), input.Get());
  EXPECT_EQ(input->loadedCalls, 1);
}

TEST_F(SceneManagerTest, FailedLoadLogsOneErrorAndKeepsTheCurrentScene) {
  ASSERT_TRUE(scenes().LoadNow("level1"));
  Write("scenes/broken", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe"}]},
    {"name": "B", "components": [{"type": "TestWheel", "fields": {"radius": "big"}}]}]})");
  // Object A is valid and B is not, so the equal count at the end shows that A was dropped along
  // with B rather than left half loaded.
  const size_t live = engine::registry::LiveCount();
  Events().clear();
  SceneManager::LoadScene("broken");
  Step();
  EXPECT_THAT(Errors(), ElementsAre("scene: assets/scenes/broken.json: B: TestWheel.radius: "
                                    "expected a number, got \"big\""));
  EXPECT_TRUE(Events().empty());  // nothing was woken or destroyed
  EXPECT_EQ(SceneManager::GetActiveScene().name, "level1");
  EXPECT_NE(world().Find("Car"), nullptr);
  EXPECT_EQ(engine::registry::LiveCount(), live);
  EXPECT_EQ(world().LoadedScenes().size(), 2u);  // kept + level1
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
  std::string objects;
  // Joins ten objects with commas, none before the first; for i = 0 the piece is an object named
  // N0 with one TestProbe.
  for (int i = 0; i < 10; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "N)" + std::to_string(i) +
               R"(", "components": [{"type": "TestProbe"}]})";
  Write("scenes/big", R"({"objects": [)" + objects + "]}");
  Make("Old")->AddComponent<TestProbe>();
  scenes().workPerFrame = 4;  // 10 objects = 20 units: five frames of building

  auto op = SceneManager::LoadSceneAsync("big");
  // Set before the first Step, or the scene would switch as soon as it was built.
  op->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(op->progress(), 0);
  std::vector<float> progress;
  for (int frame = 0; frame < 8; ++frame) {
    Step();
    progress.push_back(op->progress());
  }
  // The first frame brings 0.1 with no building yet. The 20 units at 4 a frame then take five
  // frames that share the next 0.8, so each adds 0.8 * 4 / 20 = 0.16: 0.26, 0.42, 0.58, 0.74, 0.9.
  // The last two frames wait at 0.9 for activation.
  const std::vector<float> expected{0.1f, 0.26f, 0.42f, 0.58f, 0.74f, 0.9f, 0.9f, 0.9f};
  ASSERT_EQ(progress.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(progress[i], expected[i], 1e-5) << i;
  EXPECT_FALSE(op->isDone());
  // Meanwhile the current scene runs on and the new objects are not awake.
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
  EXPECT_NE(world().Find("Old"), nullptr);
  EXPECT_EQ(world().Find("N0"), nullptr);
  // The one probe is on Old; those already built for the new scene stay hidden from lookups until
  // activation.
  EXPECT_EQ(world().FindObjectsOfType<TestProbe>().size(), 1u);
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "Awake:N0"), 0);

  op->allowSceneActivation = true;
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "big");
  EXPECT_EQ(world().Find("Old"), nullptr);
  EXPECT_EQ(world().FindObjectsOfType<TestProbe>().size(), 10u);
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "Awake:N9"), 1);
}

TEST_F(SceneManagerTest, BackgroundLoadWithActivationAllowedSwitchesOnceBuilt) {
  auto op = SceneManager::LoadSceneAsync("level1");
  Step();
  // The first Step only reaches 0.1; the second builds all of level1 within the default
  // workPerFrame and activates it in the same frame.
  EXPECT_NEAR(op->progress(), 0.1f, 1e-6);
  EXPECT_FALSE(op->isDone());
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "level1");
  EXPECT_EQ(world().Find("Car")->GetComponent<TestCar>()->awakeCalls, 1);
}

TEST_F(SceneManagerTest, FailedBackgroundLoadIsDoneAndFailedAndLeavesNothing) {
  Write("scenes/bad", R"({"objects": [{"name": "A"}, {"name": "B", "components": [
    {"type": "TestCar", "fields": {"wheel": {"ref": "Nowhere"}}}]}]})");
  Make("Old");
  const size_t live = engine::registry::LiveCount();
  auto op = SceneManager::LoadSceneAsync("bad");
  Steps(3);
  // isDone is also true after a failure, so a caller has to ask failed() before relying on the new
  // scene.
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_THAT(Errors(), ElementsAre("scene: assets/scenes/bad.json: B: TestCar.wheel: no object "
                                    "at \"Nowhere\""));
  EXPECT_EQ(engine::registry::LiveCount(), live);
  EXPECT_NE(world().Find("Old"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
}

}  // namespace
}  // namespace scenetest
