/*
 * Tests stored resources such as Cash and LevelNumber against an in-memory key-value store. A
 * GameResourceManager initialises its assets on activation, which loads each value from the store
 * or falls back to the default; from then on the static shortcuts reach the live asset. A write
 * saves first, then calls OnValueChanged, then the listeners. Assets belong to the fixture and
 * outlive scenes, whereas listeners go away with the scene's manager, so both ends of that
 * lifetime are checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.h"
#include "game/shell/cash.h"
#include "game/shell/game_resource_manager.h"
#include "game/shell/level_number.h"
#include "tests/support/world_fixture.h"

using engine::Store;
using Lines = std::vector<std::string>;

namespace {

// Records the steps of a write in order, with what each step can see of the value and store.
class StepProbeResource : public GameResource<int> {
  BH_OBJECT(StepProbeResource, GameResource<int>)
  Lines steps;

 protected:
  std::string PrefsKey() const override { return "probe"; }
  // Falls back to defaultValue when the key is absent, without creating an entry.
  int LoadValue() override { return Store::GetInt(PrefsKey(), defaultValue); }
  void SaveValue() override {
    // Noted before SetInt, so the line shows the old stored number; -1 means that no entry exists
    // yet.
    steps.push_back("save stored=" + std::to_string(Store::GetInt(PrefsKey(), -1)));
    Store::SetInt(PrefsKey(), value());
  }
  // Runs after the save, so the store already holds newVal here.
  void OnValueChanged(int previousVal, int newVal) override {
    steps.push_back("changed " + std::to_string(previousVal) + "->" + std::to_string(newVal) +
                    " stored=" + std::to_string(Store::GetInt(PrefsKey(), -1)));
  }
};
BH_REFLECT(StepProbeResource) {
  return engine::TypeBuilder<StepProbeResource>("StepProbeResource").Build();
}

// A level number initialised before the cash.
class EarlyLevelNumber : public LevelNumber {
  // The negative order moves this resource ahead of Cash, which stays at its own place.
  BH_OBJECT(EarlyLevelNumber, LevelNumber)
  int InitOrder() const override { return -1; }
};
BH_REFLECT(EarlyLevelNumber) {
  return engine::TypeBuilder<EarlyLevelNumber>("EarlyLevelNumber").Build();
}

class GameResourceTest : public testkit::WorldTest {
 protected:
  // A new store for every test keeps values written by one test from being loaded by the next.
  GameResourceTest() { Store::SetCurrent(engine::KeyValueStore::OpenInMemory()); }

  // Both asset pointers are set while the object is inactive, because activation is what
  // initialises the resources and reports empty fields.
  GameResourceManager* MakeManager(const std::string& name = "resources") {
    engine::GameObject* go = MakeInactive(name);
    auto* manager = go->AddComponent<GameResourceManager>();
    manager->cash = cash.get();
    manager->levelNumber = level.get();
    go->SetActive(true);
    return manager;
  }

  // A new process on the same store: fresh world and fresh assets at their defaults.
  void NextRun() {
    // The world goes first: its managers hold plain pointers to the assets, which are replaced
    // just below. The store is left alone, so saved values carry over.
    world_.reset();
    world_ = std::make_unique<engine::World>();
    cash = MakeCash();
    level = std::make_unique<LevelNumber>();
  }

  static std::unique_ptr<Cash> MakeCash() {
    auto asset = std::make_unique<Cash>();
    // A default other than zero lets the tests tell a value read from the asset's default from the
    // plain 0 that Cash::Value gives without a manager.
    asset->defaultValue = 25;
    return asset;
  }

  // Owned here and not by the world, so the assets survive the unloading of a scene.
  std::unique_ptr<Cash> cash = MakeCash();
  std::unique_ptr<LevelNumber> level = std::make_unique<LevelNumber>();
};

TEST_F(GameResourceTest, NoStoredEntryReadsTheDefaultAndAWriteIsReadByTheNextRun) {
  MakeManager();
  EXPECT_EQ(Cash::Value(), 25);
  EXPECT_EQ(LevelNumber::Value(), 1);
  EXPECT_FALSE(Store::HasKey("PlayerMoney"));  // loading writes nothing back
  EXPECT_FALSE(Store::HasKey("LN"));

  Cash::SetValue(40);
  LevelNumber::SetValue(3);
  EXPECT_EQ(Store::GetInt("PlayerMoney"), 40);
  EXPECT_EQ(Store::GetInt("LN"), 3);

  NextRun();
  MakeManager();
  EXPECT_EQ(Cash::Value(), 40);
  EXPECT_EQ(LevelNumber::Value(), 3);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(GameResourceTest, WritingTheSameValueTwiceSavesAndNotifiesTwice) {
  MakeManager();
  std::vector<int> heard;
  Cash::Register([&](int v) { heard.push_back(v); });

  Cash::SetValue(5);
  // Written behind the resource's back, so the asset still holds 5 while the store holds 99. A
  // write that skipped equal values would leave the 99 in place.
  Store::SetInt("PlayerMoney", 99);  // only a second save can restore 5
  Cash::SetValue(5);

  EXPECT_EQ(Store::GetInt("PlayerMoney"), 5);
  EXPECT_EQ(heard, (std::vector<int>{5, 5}));
}

TEST_F(GameResourceTest, AWriteSavesThenCallsOnValueChangedThenTheListeners) {
  StepProbeResource probe;
  // No manager is involved, so the test wakes the resource itself.
  probe.OnAwake();
  // Puts a known 1 in the store and the value; the steps this records are dropped before the write
  // under test.
  probe.value(1);
  probe.steps.clear();
  probe.RegisterListener([&](int v) {
    probe.steps.push_back("listener " + std::to_string(v) +
                          " value=" + std::to_string(probe.value()) +
                          " stored=" + std::to_string(Store::GetInt("probe", -1)));
  });

  probe.value(3);

  // Writing 3 over 1: the save step still sees 1 in the store, the change hook sees 3 there, and
  // the listener sees 3 in both the value and the store.
  EXPECT_EQ(probe.steps,
            (Lines{"save stored=1", "changed 1->3 stored=3", "listener 3 value=3 stored=3"}));
}

TEST_F(GameResourceTest, SameListenerTwiceIsCalledTwiceAndUnRegisterRemovesOne) {
  MakeManager();
  int calls = 0;
  engine::Delegate<int> listener([&](int) { ++calls; });
  Cash::Register(listener);
  Cash::Register(listener);
  Cash::SetValue(1);
  EXPECT_EQ(calls, 2);

  Cash::UnRegister(listener);
  Cash::SetValue(2);
  // Two calls from the first write and one from the second, since UnRegister took away a single
  // registration.
  EXPECT_EQ(calls, 3);
}

TEST_F(GameResourceTest, AfterTheSceneEndsItsListenersAreGoneAndTheValueSurvives) {
  const engine::SceneId first = world().CreateScene("first");
  world().SetActiveScene(first);
  MakeManager();
  int oldSceneCalls = 0;
  Cash::Register([&](int) { ++oldSceneCalls; });
  Cash::SetValue(7);
  ASSERT_EQ(oldSceneCalls, 1);

  const engine::SceneId second = world().CreateScene("second");
  // The second scene becomes active before the first is unloaded, so the new manager is created in
  // a scene that stays.
  world().SetActiveScene(second);
  world().UnloadScene(first);
  EXPECT_FALSE(GameResourceManager::Instance);
  EXPECT_EQ(cash->value(), 7);  // the asset outlives the scene

  MakeManager();
  EXPECT_EQ(Cash::Value(), 7);
  Cash::SetValue(8);
  // Still 1 after the write of 8: the old scene's listener was dropped although the Cash asset is
  // the same object.
  EXPECT_EQ(oldSceneCalls, 1);
  EXPECT_EQ(Store::GetInt("PlayerMoney"), 8);
}

TEST_F(GameResourceTest, TheLastCreatedManagerWinsAndKeepsItsPlaceWhenAnOlderOneEnds) {
  GameResourceManager* older = MakeManager("older");
  GameResourceManager* newer = MakeManager("newer");
  EXPECT_EQ(GameResourceManager::Instance.Get(), newer);

  // Ending a manager may clear Instance only if it is the current one; otherwise the newer manager
  // would be lost here and LevelNumber::Value would log an error.
  world().DestroyImmediate(&older->gameObject());
  EXPECT_EQ(GameResourceManager::Instance.Get(), newer);
  EXPECT_EQ(LevelNumber::Value(), 1);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(GameResourceTest, ResourcesInitialiseInStableInitOrder) {
  struct Case {
    bool earlyLevel;
    std::vector<std::string> order;
  };
  for (const Case& c :
       {Case{false, {"Cash", "LevelNumber"}}, Case{true, {"EarlyLevelNumber", "Cash"}}}) {
    SCOPED_TRACE(c.earlyLevel);
    // The replacement must be in place before MakeManager, which copies the raw pointer into the
    // manager.
    if (c.earlyLevel) level = std::make_unique<EarlyLevelNumber>();
    GameResourceManager* manager = MakeManager();
    std::vector<std::string> order;
    for (const auto& resource : manager->DataSources())
      order.push_back(resource->Type().name);
    // With equal orders Cash stays ahead of LevelNumber, as the sort is stable; an order of -1
    // puts EarlyLevelNumber first.
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(GameResourceTest, FindEventByTypeMatchesTheExactClassOnly) {
  level = std::make_unique<EarlyLevelNumber>();
  MakeManager();
  EXPECT_EQ(GameResourceManager::FindEventByType(Cash::StaticType()), cash.get());
  EXPECT_EQ(GameResourceManager::FindEventByType(EarlyLevelNumber::StaticType()), level.get());
  // The held asset is an EarlyLevelNumber, so asking for its base class finds nothing.
  EXPECT_EQ(GameResourceManager::FindEventByType(LevelNumber::StaticType()), nullptr);
  EXPECT_EQ(Cash::ResourceObject.Get(), cash.get());
}

TEST_F(GameResourceTest, StaticsUsedBeforeAnyManagerLogAnErrorAndReadTheDefault) {
  ASSERT_FALSE(Cash::ResourceObject);  // earlier tests' assets are destroyed
  EXPECT_EQ(Cash::Value(), 0);
  Cash::SetValue(5);
  // Without a manager LevelNumber reads as 1, the first level, while Cash reads as 0.
  EXPECT_EQ(LevelNumber::Value(), 1);
  LevelNumber::SetValue(4);

  // Writes without an initialised resource are dropped, so no key appears in the store.
  EXPECT_FALSE(Store::HasKey("PlayerMoney"));
  EXPECT_FALSE(Store::HasKey("LN"));
  // One line per call, in call order. Cash complains about an uninitialised resource, LevelNumber
  // about a missing manager that holds a levelNumber.
  EXPECT_EQ(log().Texts(),
            (Lines{"resources: Cash.Value used before a GameResourceManager initialised the "
                   "resource",
                   "resources: Cash.SetValue used before a GameResourceManager initialised the "
                   "resource",
                   "resources: LevelNumber.Value used without a live GameResourceManager "
                   "holding a levelNumber",
                   "resources: LevelNumber.SetValue used without a live GameResourceManager "
                   "holding a levelNumber"}));
}

TEST_F(GameResourceTest, AManagerWithoutAnAssetNamesTheEmptyField) {
  engine::GameObject* go = MakeInactive("resources");
  // The cash field is left null on purpose; levelNumber is set, so it must still work beside the
  // missing asset.
  go->AddComponent<GameResourceManager>()->levelNumber = level.get();
  go->SetActive(true);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning,
                             "resources: GameResourceManager on 'resources' has no 'cash' asset"));
  EXPECT_EQ(Cash::Value(), 0);
  EXPECT_EQ(LevelNumber::Value(), 1);
}

TEST(GameResourceReflection, ConcreteAssetsAndTheManagerListTheirDesignerFields) {
  const engine::TypeInfo* cashType = engine::types::Find("Cash");
  ASSERT_NE(cashType, nullptr);
  ASSERT_TRUE(cashType->create);
  // The created asset is a temporary that dies at the end of this statement, so it is tested for
  // its type and not kept.
  EXPECT_NE(dynamic_cast<Cash*>(cashType->create().get()), nullptr);
  EXPECT_NE(cashType->FindField("defaultValue"), nullptr);
  EXPECT_TRUE(cashType->IsA(GameResource<>::StaticType()));

  const engine::TypeInfo* levelType = engine::types::Find("LevelNumber");
  ASSERT_NE(levelType, nullptr);
  EXPECT_NE(levelType->FindField("defaultValue"), nullptr);
  EXPECT_EQ(LevelNumber().defaultValue, 1);

  std::vector<std::string> fields;
  for (const engine::FieldInfo* f : GameResourceManager::StaticType().AllFields())
    fields.push_back(f->name);
  // The names and their order are what designers and scene data see, so renaming a field shows up
  // here.
  EXPECT_EQ(fields, (std::vector<std::string>{"cash", "levelNumber"}));
  EXPECT_LT(GameResourceManager::StaticType().executionOrder, 0);
}

}  // namespace
