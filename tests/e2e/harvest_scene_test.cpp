// Plays the playable scene headless by injected drags: drive to a tree, a rock and a ruined
// wall, work each with the tool it needs, and drive through what falls out, so that logs,
// stones and bricks end up in the vehicle's pile and the player's inventory.
#include <gtest/gtest.h>

#include <cmath>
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

  /// Drags the finger from the screen's centre towards (x, z) every frame, as a player steering
  /// by sight (pointer y grows to the north, x to the east; 100 px is full throttle), until the
  /// vehicle is within `within` metres; then lets go and waits `settle` frames. False when it did
  /// not get there within `maxFrames`.
  bool DriveTo(float x, float z, float within, int settle = 30, int maxFrames = 1800) {
    const engine::Transform& car = player->transform();
    input.FeedPointer(true, 640, 360);
    Step(kDt);
    for (int frame = 0; frame < maxFrames; ++frame) {
      const engine::Vector3 p = car.position();
      const float dx = x - p.x, dz = z - p.z;
      const float distance = std::sqrt(dx * dx + dz * dz);
      if (distance < within) {
        input.FeedPointer(false);
        Steps(settle, kDt);
        return true;
      }
      const float reach = distance > 6 ? 120.0f : 60.0f;  // slower on the last metres
      input.FeedPointerMove(640 + dx / distance * reach, 360 + dz / distance * reach);
      Step(kDt);
    }
    input.FeedPointer(false);
    return false;
  }
  /// Drives to the named object, stopping `within` metres short of it; with `beyond` set, on
  /// past it that far along the way the vehicle came (where the pieces it throws land).
  bool DriveToObject(const char* name, float within, int settle, float beyond = 0) {
    engine::GameObject* go = world().Find(name);
    if (!go) {
      for (Damageable* d : world().FindObjectsOfType<Damageable>())
        if (d->gameObject().Name() == name) go = &d->gameObject();
      for (DamageablePart* d : world().FindObjectsOfType<DamageablePart>())
        if (d->gameObject().Name() == name) go = &d->gameObject();
    }
    if (!go) {
      ADD_FAILURE() << "no " << name << " in the scene";
      return false;
    }
    engine::Vector3 at = go->transform().position();
    if (beyond > 0) {
      engine::Vector3 way = at - player->transform().position();
      way.y = 0;
      at += engine::math::Normalize(way) * beyond;
    }
    return DriveTo(at.x, at.z, within, settle);
  }

  static constexpr float kDt = 1.0f / 60.0f;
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

TEST_F(HarvestSceneTest, DrivingTheRouteFillsThePileWithLogsStonesAndBricks) {
  Load();
  // North-west to the forest's first tree: the cutter fells it; then through its logs.
  ASSERT_TRUE(DriveToObject("Tree0", 4.0f, 120));
  ASSERT_TRUE(DriveToObject("Tree0", 1.0f, 60, 4.0f));
  // Back across the meadow, up the quarry's ledge to its first rock, then through the stones.
  ASSERT_TRUE(DriveTo(14, 14, 3));
  ASSERT_TRUE(DriveTo(24, 24, 2));
  ASSERT_TRUE(DriveToObject("Rock0", 4.0f, 150));
  ASSERT_TRUE(DriveToObject("Rock0", 1.0f, 60, 4.0f));
  // Down off the terrace and south to the old village; the hand breaks a wall from the top.
  ASSERT_TRUE(DriveTo(14, 14, 3));
  ASSERT_TRUE(DriveTo(-14, -20, 3));
  ASSERT_TRUE(DriveTo(-18, -34, 2));
  ASSERT_TRUE(DriveToObject("RuinedWall1", 3.5f, 240));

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
  ASSERT_TRUE(DriveToObject("Tree0", 4.0f, 120));
  auto* tree = Named("Tree0");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->CurrentHP(), 0);
  engine::Transform& model = tree->transform().GetChild(0)->transform();
  EXPECT_TRUE(model.Find("Stump")->gameObject().activeSelf());
  EXPECT_FALSE(model.Find("Intact")->gameObject().activeSelf());
  ASSERT_TRUE(DriveTo(-4, 0, 3));  // away from it, then the regrow time
  Steps(12 * 60, 1.0f / 60.0f);
  EXPECT_EQ(tree->CurrentHP(), tree->MaxHP);
  EXPECT_TRUE(model.Find("Intact")->gameObject().activeSelf());
  EXPECT_TRUE(tree->damageableTrigger->enabled());
}

}  // namespace
