/*
 * Exercises the developer cheat keys for time scale, inventory amounts and the full progress
 * reset. The first fixture works on a small hand-made world with five item templates, while the
 * reset test loads the playable scene and finds the cheats there. Input goes through the installed
 * input system, one Step() after the keys are fed, and saved progress goes to whichever in-memory
 * store is current. That store is shared state, so the reset test has to read it before building a
 * second world for comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_store.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/devtools/dummy_code.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/stacking/resource_inventory.h"
#include "tests/support/world_fixture.h"

namespace {

class DummyCodeTest : public testkit::WorldTest {
 protected:
  DummyCodeTest() {
    // An empty in-memory store becomes current before any component exists, so the test starts
    // without saved progress.
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    input = &engine::InputSystem::Install(world());
    inventory = Make("Player")->AddComponent<ResourceInventory>();
    catalogue = std::make_unique<ResourceItemsList>();
    // The order matters: number key n picks entry n - 1, so 1 gives brick, 3 gives log and 5 gives
    // cash.
    for (const char* kind : {"brick", "stone", "log", "woodPlank", "cash"}) {
      auto* item = world().CreateTemplate(kind)->AddComponent<ResourceItem>();
      item->resourceName = kind;
      catalogue->resourceItemsList.push_back(item);
    }
    engine::GameObject* go = MakeInactive("Cheats");
    cheats = go->AddComponent<DummyCode>();
    cheats->resourceInventory = inventory;
    // The fixture keeps ownership of the catalogue and the cheats get a raw pointer, so the
    // catalogue has to stay alive while the world is stepped.
    cheats->resourceItemsList = catalogue.get();
    go->SetActive(true);
    Step();
  }
  // Steps once per press, so that repeated presses of one key arrive as separate presses and their
  // effects can be read on return.
  void Press(engine::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      input->FeedKey(key);
      Step();
    }
  }
  engine::InputSystem* input = nullptr;
  ResourceInventory* inventory = nullptr;
  std::unique_ptr<ResourceItemsList> catalogue;
  DummyCode* cheats = nullptr;
};

TEST_F(DummyCodeTest, TheTimeScaleStaysWithinNormalToTenTimes) {
  Press(engine::Key::Minus);
  EXPECT_EQ(engine::Time::timeScale(), 1) << "minus at normal speed keeps 1";
  EXPECT_EQ(log().Count("time scale : 1"), 1);
  Press(engine::Key::Equals);
  EXPECT_EQ(engine::Time::timeScale(), 1.5f);
  EXPECT_TRUE(log().Contains("time scale : 1.5"));
  // Each press adds 0.5. From 1.5, seventeen presses give 1.5 + 17 * 0.5 = 10, and the last three
  // are held there but still write their log line.
  Press(engine::Key::Equals, 20);
  EXPECT_EQ(engine::Time::timeScale(), 10) << "twenty presses stop at 10";
  EXPECT_EQ(log().Count("time scale : 10"), 4) << "17 presses from 1.5 reach 10, three more stay";
  Press(engine::Key::Minus);
  EXPECT_EQ(engine::Time::timeScale(), 9.5f);
}

TEST_F(DummyCodeTest, NumberKeysAddTheCataloguesTemplatesWhileItHasThem) {
  struct Case {
    engine::Key key;
    const char* kind;
  };
  const Case cases[] = {
      {engine::Key::Digit1, "brick"}, {engine::Key::Digit3, "log"}, {engine::Key::Digit5, "cash"}};
  for (const Case& c : cases) {
    Press(c.key);
    EXPECT_EQ(inventory->GetItemAmount(c.kind), 3000) << c.kind;
  }
  // The amount is read at the time of the press, so changing it after activation is enough: 3000 +
  // 7 = 3007 bricks.
  cheats->addAmount = 7;
  Press(engine::Key::Digit1);
  EXPECT_EQ(inventory->GetItemAmount("brick"), 3007);
  for (engine::Key beyond : {engine::Key::Digit6, engine::Key::Digit0})
    Press(beyond);
  int32_t total = 0;
  for (const char* kind : {"brick", "stone", "log", "woodPlank", "cash"})
    total += inventory->GetItemAmount(kind);
  // Three keys at 3000 each plus the 7 extra bricks make 9007, so a stray addition by 6 or 0 to
  // any of the five kinds would show up here.
  EXPECT_EQ(total, 9007) << "6 and 0 with five templates add nothing";
  EXPECT_FALSE(log().Contains(engine::LogLevel::Error, "")) << log().Texts().back();
}

TEST_F(DummyCodeTest, MissingFieldsAreReportedNotFollowed) {
  // Cleared after activation, so the check has to happen at the press. The fixture leaves
  // resourceItem unset as well, which gives the two presses two different missing fields to
  // report.
  cheats->resourceItemsList = nullptr;
  Press(engine::Key::Digit1);
  Press(engine::Key::C);
  EXPECT_TRUE(
      log().Contains("devtools: DummyCode on 'Cheats': field 'resourceItemsList' is not set"));
  EXPECT_TRUE(log().Contains("devtools: DummyCode on 'Cheats': field 'resourceItem' is not set"));
}

// The reset on the real playable scene: progress written by play and by the cheats is gone,
// the inventory does not write itself back, and the scene opens afresh.
class ResetTest : public testkit::WorldTest {};

TEST_F(ResetTest, TheResetLeavesAFreshInstall) {
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  engine::InputSystem& input = engine::InputSystem::Install(world());
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
  Steps(3, 1.0f / 60);
  engine::GameObject* tools = nullptr;
  // The final argument lets the walk reach inactive objects, which is needed because DevTools
  // starts inactive.
  world().ForEachObject(
      [&](engine::GameObject& o) {
        if (o.Name() == "DevTools") tools = &o;
      },
      true);
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->activeInHierarchy()) << "developer tools stay out of play by default";
  tools->SetActive(true);
  DummyCode* cheats = tools->GetComponent<DummyCode>();
  ASSERT_NE(cheats, nullptr);
  input.FeedKey(engine::Key::Digit1);
  input.FeedKey(engine::Key::Equals);
  Step(1.0f / 60);
  // These entries are planted directly so that the reset has known progress to erase, whatever the
  // short play session wrote.
  engine::Store::SetInt("LN", 4);
  engine::Store::SetString("site_orderString", "{}");
  ASSERT_FALSE(engine::Store::Current().Entries().empty());
  engine::GameObject* vehicle = world().Find("Vehicle");
  ASSERT_NE(vehicle, nullptr);
  // The id is kept by value because the reset reopens the scene, and the old vehicle's pointer
  // can't be used for a comparison afterwards.
  const engine::ObjectId oldVehicle = vehicle->Id();

  // What a first start writes by itself (the sites' fresh orders), to compare against.
  const auto freshStart = [] {
    engine::World fresh;
    // Replaces the current store for the whole process, so this lambda must run after the last
    // check that reads the store left by the reset.
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::InputSystem::Install(fresh);
    EXPECT_TRUE(engine::SceneManager::Of(fresh).LoadNow("playable").ok);
    // The same 30 frames of 1/60 s as the main world gets after R, so both stores have had equal
    // time to be written.
    fresh.Run(30, 1.0f / 60);
    return engine::Store::Current().Entries();
  };

  input.FeedKey(engine::Key::R);
  Steps(30, 1.0f / 60);
  // Taken as a copy, since freshStart() later swaps the current store.
  const auto afterReset = engine::Store::Current().Entries();
  EXPECT_FALSE(engine::Store::Current().HasKey("LN"));
  EXPECT_FALSE(engine::Store::Current().HasKey("site_orderString"));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  engine::GameObject* fresh = world().Find("Vehicle");
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->Id() == oldVehicle) << "the scene was opened again";
  EXPECT_EQ(fresh->GetComponent<ResourceInventory>()->GetItemAmount("brick"), 0);
  EXPECT_EQ(afterReset, freshStart()) << "only what a first start writes by itself";
}

}  // namespace
