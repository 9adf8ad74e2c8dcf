// Plays the playable scene headless by input script: drive to a tree, a rock and a ruined
// wall, work each with the tool it needs, and drive through what falls out, so that logs,
// stones and bricks end up in the vehicle's pile and the player's inventory.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part.h"
#include "game/harvest/damager_agent.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace {

class HarvestSceneTest : public testkit::WorldTest {
 protected:
  HarvestSceneTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    EXPECT_TRUE(GameLayers::Load(world()));
    input.SetScreenSize(1280, 720);
    engine::UISystem::Install(world());
  }

  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
    player = PlayerManager::instance.Get();
    ASSERT_NE(player, nullptr);
    agent = player->GetComponent<DamagerAgent>();
    ASSERT_NE(agent, nullptr);
    // The start screen opens before the first frame; tap it away, as the player does.
    Play("frames 2\ndown 640 360\nup\nframes 5\n");
  }

  /// Plays `script` to its end (one frame of 1/60 s per script frame).
  void Play(const char* script) {
    engine::InputScript s;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(script, s, error)) << error;
    const int frames = s.frameCount();
    input.PlayScript(std::move(s));
    Steps(frames, 1.0f / 60.0f);
  }

  template <class T = Damageable>
  T* Named(const char* name) {
    for (T* d : world().FindObjectsOfType<T>())
      if (d->gameObject().Name() == name) return d;
    ADD_FAILURE() << "no " << name << " in the scene";
    return nullptr;
  }

  engine::InputSystem& input = engine::InputSystem::Install(world());
  PlayerManager* player = nullptr;
  DamagerAgent* agent = nullptr;
};

// Screen up is world north (+z), screen right is east (+x); a 100 px drag is full throttle.
// Forest (north-west) → round the quarry's terrace to its rocks (north-east) → south to the
// old village's walls. Each leg lets go and waits, so tools work and items land.
constexpr const char* kRoute = R"(
# to the forest edge: the cutter fells the first trees; then on through the logs
down 640 360
frames 100 move 558 417
up
frames 60
down 640 360
frames 60 move 600 388
up
frames 60
# south-east to the meadow, then east below the quarry's slope
down 640 360
frames 110 move 728 313
up
frames 20
down 640 360
frames 210 move 740 360
up
frames 20
# north to the first rocks: the miner breaks them; drive through the stones
down 640 360
frames 60 move 640 440
up
frames 90
down 640 360
frames 50 move 672 392
up
frames 60
down 640 360
frames 40 move 615 385
up
frames 60
# south, then south-west to the old village; the hand breaks a wall from the top
down 640 360
frames 150 move 640 260
up
frames 20
down 640 360
frames 150 move 594 272
up
frames 20
down 640 360
frames 90 move 559 301
up
frames 20
down 640 360
frames 40 move 640 320
up
frames 150
)";

TEST_F(HarvestSceneTest, DrivingTheRouteFillsThePileWithLogsStonesAndBricks) {
  Load();
  Play(kRoute);

  StackPlace* pile = player->stackPlace.Get();
  ResourceInventory* inventory = player->resourceInventory.Get();
  ASSERT_NE(pile, nullptr);
  ASSERT_NE(inventory, nullptr);
  EXPECT_GE(inventory->GetItemAmount("log"), 3);
  EXPECT_GE(inventory->GetItemAmount("stone"), 1);
  EXPECT_GE(inventory->GetItemAmount("brick"), 1);
  EXPECT_EQ(inventory->GetItemAmount("log") + inventory->GetItemAmount("stone") +
                inventory->GetItemAmount("brick"),
            pile->UsedCapacity());
  int kinds[3] = {0, 0, 0};
  for (const auto& ref : pile->stackedItems) {
    ASSERT_TRUE(ref);
    const std::string& kind = ref->resourceName;
    kinds[kind == "log" ? 0 : kind == "stone" ? 1 : 2] += 1;
  }
  EXPECT_EQ(kinds[0], inventory->GetItemAmount("log"));
  EXPECT_EQ(kinds[1], inventory->GetItemAmount("stone"));

  // Each tool was needed and shown on the way; the wall broke from the top and never regrows.
  EXPECT_EQ(agent->CurrentDamagerTool()->ToolName, "hand");
  auto* wall = Named<DamageablePart>("RuinedWall1");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->partCount_remain(), 0);
  EXPECT_FALSE(wall->partCollider->enabled());
  EXPECT_TRUE(log().Contains("OnDamageableExit  name: Tree0"));
  EXPECT_TRUE(log().Contains("OnDamageableExit  name: Rock0"));
  EXPECT_TRUE(log().Contains("TakeDamage  name: RuinedWall1  hp perc 0 isColliderActive False"));
  for (const engine::LogLine& line : log().Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(HarvestSceneTest, AFelledTreeShowsItsStumpAndGrowsBack) {
  Load();
  Play(R"(
down 640 360
frames 100 move 558 417
up
frames 60
)");
  auto* tree = Named("Tree0");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->CurrentHP(), 0);
  engine::Transform& model = tree->transform().GetChild(0)->transform();
  EXPECT_TRUE(model.Find("Stump")->gameObject().activeSelf());
  EXPECT_FALSE(model.Find("Intact")->gameObject().activeSelf());
  Play(R"(
down 640 360
frames 60 move 722 303
up
)");  // away from it, then the regrow time
  Steps(12 * 60, 1.0f / 60.0f);
  EXPECT_EQ(tree->CurrentHP(), tree->MaxHP);
  EXPECT_TRUE(model.Find("Intact")->gameObject().activeSelf());
  EXPECT_TRUE(tree->damageableTrigger->enabled());
}

}  // namespace
