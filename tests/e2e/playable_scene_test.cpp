// Plays the first playable scene headless: drop a burst of items, drive through them, and
// find them in the vehicle's pile and the player's inventory.
#include <gtest/gtest.h>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/developer_mode.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/simple_car.h"
#include "tests/support/world_fixture.h"

namespace {

class PlayableSceneTest : public testkit::WorldTest {
 protected:
  PlayableSceneTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    EXPECT_TRUE(GameLayers::Load(world()));
    input.SetScreenSize(1280, 720);
    engine::UISystem::Install(world());
    // The developer keys drive these plays; they are in the scene only in developer mode.
    DeveloperMode::SetEnabled(true);
  }
  ~PlayableSceneTest() override { DeveloperMode::SetEnabled(false); }

  void Play(const char* script, int frames) {
    engine::InputScript s;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(script, s, error)) << error;
    input.PlayScript(std::move(s));
    Steps(frames, 1.0f / 60.0f);
  }

  engine::InputSystem& input = engine::InputSystem::Install(world());
};

TEST_F(PlayableSceneTest, WithoutDeveloperModeTheDeveloperKeysDoNothing) {
  DeveloperMode::SetEnabled(false);
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
  Steps(3, 1.0f / 60.0f);
  StackPlace* pile = PlayerManager::instance->stackPlace.Get();
  ASSERT_NE(pile, nullptr);
  Play("key T\nframes 2\nkey G\nframes 2\nkey Equals\nframes 2\n", 8);
  EXPECT_EQ(pile->UsedCapacity(), 0);
  EXPECT_TRUE(world().FindObjectsOfType<ResourceItem>().empty());
  EXPECT_EQ(world().time().timeScale, 1);
}

TEST_F(PlayableSceneTest, DroppedItemsFlyIntoThePileWhenTheVehicleDrivesThrough) {
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
  PlayerManager* player = PlayerManager::instance.Get();
  ASSERT_NE(player, nullptr);
  StackPlace* pile = player->stackPlace.Get();
  ASSERT_NE(pile, nullptr);
  const float emptySpeed = player->simpleCar->MaxForwardSpeed();

  // Tap to start, drop a burst ahead of the vehicle, wait for it to land, then drive forward
  // through it.
  Play(R"(frames 5
down 640 360
up
key G
frames 90
down 640 300
frames 120 move 640 380
up
frames 120
)",
       342);

  // The burst scatters over a few metres; driving straight ahead collects at least half of it.
  EXPECT_GE(pile->UsedCapacity(), 3);
  EXPECT_EQ(player->resourceInventory->GetItemAmount("brick"), pile->UsedCapacity());
  EXPECT_EQ(world().FindObjectsOfType<ResourceItem>().size(), 6u);
  EXPECT_LT(player->simpleCar->MaxForwardSpeed(), emptySpeed);  // no longer the empty bonus
  for (const auto& item : pile->stackedItems) {
    ASSERT_TRUE(item);
    engine::Transform* parent = item->transform().parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_NE(parent->gameObject().GetComponent<Korvale::Stacking::StackTransform>(), nullptr);
    EXPECT_TRUE(engine::math::Equal(item->transform().localPosition(), {0, 0, 0}));
  }
}

TEST_F(PlayableSceneTest, TheTestItemKeyFillsThePileUpToItsCapacity) {
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok);
  StackPlace* pile = PlayerManager::instance->stackPlace.Get();
  std::string script;
  for (int i = 0; i < 12; ++i)
    script += "key T\n";
  Play(script.c_str(), 12);
  EXPECT_EQ(pile->UsedCapacity(), pile->MaxCapacity());
  EXPECT_FALSE(pile->HasCapacity());
}

}  // namespace
