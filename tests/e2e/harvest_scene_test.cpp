// Plays the playable scene headless by injected drags: drive to a tree, a rock and a ruined
// wall, work each with the tool it needs, and drive through what falls out, so that logs,
// stones and bricks end up in the vehicle's pile and the player's inventory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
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
  /// Drives to the named object, stopping `within` metres short of it; with `beyond` set, round
  /// it (it is solid) and on past it that far along the way the vehicle came (where the pieces
  /// it throws land).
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
      way = engine::math::Normalize(way);
      const engine::Vector3 side{way.z, 0, -way.x};
      round_ = at + side * 3.5f;
      if (!DriveTo(round_.x, round_.z, 1.5f, 0)) return false;
      at += way * beyond;
    }
    return DriveTo(at.x, at.z, within, settle);
  }
  /// Back to the point beside the object that the last DriveToObject went round.
  bool BackRound() { return DriveTo(round_.x, round_.z, 1.5f, 0); }
  engine::Vector3 round_{0, 0, 0};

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
  ASSERT_TRUE(DriveToObject("Tree0", 2.7f, 60));  // up to its trunk, through what lies before it
  ASSERT_TRUE(DriveToObject("Tree0", 1.0f, 60, 4.0f));
  ASSERT_TRUE(BackRound());
  // Back across the meadow, up the quarry's ledge to its first rock, then through the stones.
  ASSERT_TRUE(DriveTo(14, 14, 3));
  ASSERT_TRUE(DriveTo(24, 24, 2));
  ASSERT_TRUE(DriveToObject("Rock0", 4.0f, 150));
  ASSERT_TRUE(DriveToObject("Rock0", 3.0f, 60));
  ASSERT_TRUE(DriveToObject("Rock0", 1.0f, 60, 4.0f));
  ASSERT_TRUE(BackRound());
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

// How far the vehicle's body (half width 0.9, half length 1.56, seen from above) is from the
// upright axis through `centre`.
float BodyDistance(const engine::Transform& car, const engine::Vector3& centre) {
  const engine::Vector3 local = car.InverseTransformPoint(centre);
  const float x = std::clamp(local.x, -0.9f, 0.9f), z = std::clamp(local.z, -1.56f, 1.56f);
  return std::hypot(local.x - x, local.z - z);
}

TEST_F(HarvestSceneTest, TheVehicleNeverEntersATreesTrunkAtAnyStage) {
  // Driven straight at Tree0 from eight sides, head-on and off-centre, while the tree stands,
  // as a stump, and regrown: the body stops at the trunk's round solid or slides round it,
  // never into it.
  Load();
  auto* tree = Named("Tree0");
  ASSERT_NE(tree, nullptr);
  engine::Transform* trunk = tree->transform().Find("Trunk");
  ASSERT_NE(trunk, nullptr);
  auto* solid = trunk->gameObject().GetComponent<engine::CapsuleCollider>();
  ASSERT_NE(solid, nullptr);
  // Touching counts as stopped: the probes stop the body within centimetres of the face.
  const float radius = solid->radius() - 0.1f;
  engine::Transform& car = player->transform();
  auto approaches = [&](const char* stage, bool felled) {
    int touched = 0;
    for (int side = 0; side < 8; ++side) {
      for (float offset : {-0.9f, 0.0f, 0.9f}) {
        const float a = static_cast<float>(side) * 45.0f * 3.14159265f / 180.0f;
        const engine::Vector3 dir{std::sin(a), 0, std::cos(a)};  // from the tree outwards
        const engine::Vector3 across{dir.z, 0, -dir.x};
        const engine::Vector3 at = tree->transform().position();
        const engine::Vector3 from = at + dir * 7.0f + across * offset;
        if (felled) tree->TakeDamage(tree->MaxHP);  // again: a stump would regrow meanwhile
        ASSERT_EQ(tree->CurrentHP() == 0, felled) << stage;
        car.SetPosition({from.x, car.position().y, from.z});
        car.SetEulerAngles({0, static_cast<float>(side) * 45.0f + 180.0f, 0});
        input.FeedPointer(true, 640, 360);
        Step(kDt);
        float closest = 1e9f;
        for (int frame = 0; frame < 150; ++frame) {
          input.FeedPointerMove(640 - dir.x * 120, 360 - dir.z * 120);
          Step(kDt);
          closest = std::min(closest, BodyDistance(car, trunk->position()));
        }
        input.FeedPointer(false);
        Steps(10, kDt);
        EXPECT_GE(closest, radius) << stage << ": from side " << side << ", offset " << offset;
        touched += closest < solid->radius() + 0.3f;
      }
    }
    EXPECT_GE(touched, 16) << stage << ": most runs meet the trunk (the rest glance off it)";
  };
  agent->CanDamage = false;  // the tree stays as it is while the vehicle runs at it
  approaches("standing", false);
  approaches("stump", true);
  Steps(13 * 60, kDt);  // it grows back
  ASSERT_EQ(tree->CurrentHP(), tree->MaxHP);
  approaches("regrown", false);
}

// The vehicle's body (as above) seen from above at heights from its floor to its roof, leaning
// with it: how deep it is in an upright solid at its worst height (negative: the gap).
template <class DepthAtLevel>
float DeepestLevel(const engine::Transform& car, DepthAtLevel&& depthAt) {
  auto flat = [](engine::Vector3 v) {
    v.y = 0;
    return engine::math::Normalize(v);
  };
  const engine::Vector3 right = flat(car.right()), forward = flat(car.forward());
  float deepest = -1e9f;
  for (float level : {-0.9f, 0.0f, 1.0f})
    deepest = std::max(deepest, depthAt(car.position() + car.up() * level, right, forward));
  return deepest;
}

// How deep the body's outline at `centre` (axes `right`, `forward`) is inside an upright round
// solid of `radius` about `axis`, or in an upright box's outline, by separating axes.
float InRound(const engine::Vector3& centre, const engine::Vector3& right,
              const engine::Vector3& forward, const engine::Vector3& axis, float radius) {
  const engine::Vector3 d = axis - centre;
  const float x = engine::math::Dot(d, right), z = engine::math::Dot(d, forward);
  const float cx = std::clamp(x, -0.9f, 0.9f), cz = std::clamp(z, -1.56f, 1.56f);
  return radius - std::hypot(x - cx, z - cz);
}
float InBox(const engine::Vector3& centre, const engine::Vector3& right,
            const engine::Vector3& forward, const engine::BoxCollider& box) {
  const engine::Transform& at = box.transform();
  const engine::Vector3 scale = at.lossyScale();
  const engine::Vector3 middle = at.TransformPoint(box.center());
  const float halfHeight = box.size().y * scale.y * 0.5f;
  if (std::abs(centre.y - middle.y) > halfHeight) return -1e9f;  // above or below it
  engine::Vector3 boxRight = at.right(), boxForward = at.forward();
  boxRight.y = boxForward.y = 0;
  boxRight = engine::math::Normalize(boxRight);
  boxForward = engine::math::Normalize(boxForward);
  const engine::Vector3 axes[4] = {right, forward, boxRight, boxForward};
  const float halves[4] = {0.9f, 1.56f, box.size().x * scale.x * 0.5f,
                           box.size().z * scale.z * 0.5f};
  engine::Vector3 gap = middle - centre;
  gap.y = 0;
  float depth = 1e9f;
  for (const engine::Vector3& n : axes) {
    float reach = 0;
    for (int i = 0; i < 4; ++i)
      reach += halves[i] * std::abs(engine::math::Dot(axes[i], n));
    depth = std::min(depth, reach - std::abs(engine::math::Dot(gap, n)));
  }
  return depth;
}

TEST_F(HarvestSceneTest, TheVehiclesSidesStayOutOfTrunksAndRocksWhileItTurns) {
  // Parked beside Tree0 (standing, half cut, a stump, regrown) and Rock0, with the obstacle
  // level with its front, middle or rear on either side, the vehicle steers hard one way for
  // two seconds (the drag kept square to its heading), in place and creeping forward: its
  // sides and rear never go into the trunk's round solid or the rock's box.
  Load();
  agent->CanDamage = false;  // the obstacles stay as they are
  auto* tree = Named("Tree0");
  auto* rock = Named("Rock0");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(rock, nullptr);
  engine::Transform* trunk = tree->transform().Find("Trunk");
  ASSERT_NE(trunk, nullptr);
  auto* round = trunk->gameObject().GetComponent<engine::CapsuleCollider>();
  engine::Transform* solid = rock->transform().Find("Solid");
  ASSERT_NE(solid, nullptr);
  auto* block = solid->gameObject().GetComponent<engine::BoxCollider>();
  ASSERT_NE(round, nullptr);
  ASSERT_NE(block, nullptr);
  engine::Transform& car = player->transform();
  constexpr float kTolerance = 0.1f;  // as for the head-on runs
  // Parked heading 30° east of north.
  constexpr float kYaw = 30.0f;
  const engine::Vector3 kAhead{0.5f, 0, 0.8660254f}, kSideways{0.8660254f, 0, -0.5f};

  // Runs every case beside the obstacle; `depth` says how far the body is in it; `reach` is
  // how far its solid extends from its centre across the vehicle's side. Returns the worst depth.
  auto turns = [&](const char* stage, const engine::Vector3& at, float reach, auto&& depth,
                   auto&& prepare) {
    float worst = -1e9f;
    for (float side : {-1.0f, 1.0f}) {           // obstacle on the left / right
      for (float along : {-1.2f, 0.0f, 1.2f}) {  // level with the rear, middle, front
        for (float steer : {-1.0f, 1.0f}) {      // hard left / right
          for (float drag : {3.0f, 30.0f}) {     // in place / creeping, pixels
            prepare();
            const engine::Vector3 from =
                at - kSideways * (side * (0.9f + 0.15f + reach)) - kAhead * along;
            car.SetPosition({from.x, car.position().y, from.z});
            car.SetEulerAngles({0, kYaw, 0});
            Steps(2, kDt);
            const float before = depth();
            input.FeedPointer(true, 640, 360);
            Step(kDt);
            input.FeedPointerMove(640 + kSideways.x * steer * 30, 360 + kSideways.z * steer * 30);
            Step(kDt);  // past the least drag that counts
            float deepest = -1e9f;
            for (int frame = 0; frame < 120; ++frame) {
              engine::Vector3 square = car.right() * steer;
              square.y = 0;
              square = engine::math::Normalize(square);
              input.FeedPointerMove(640 + square.x * drag, 360 + square.z * drag);
              Step(kDt);
              deepest = std::max(deepest, depth());
            }
            input.FeedPointer(false);
            Steps(40, kDt);
            EXPECT_LT(before, 0) << stage << ": parked clear of it";
            EXPECT_LE(deepest, kTolerance) << stage << ": side " << side << ", along " << along
                                           << ", steer " << steer << ", drag " << drag;
            worst = std::max(worst, deepest);
          }
        }
      }
    }
    RecordProperty(std::string(stage) + " deepest mm", static_cast<int>(std::lround(worst * 1000)));
  };
  const engine::Vector3 treeAt = trunk->position();
  auto inTrunk = [&] {
    return DeepestLevel(
        car, [&](const engine::Vector3& c, const engine::Vector3& r, const engine::Vector3& f) {
          return InRound(c, r, f, {treeAt.x, c.y, treeAt.z}, round->radius());
        });
  };
  auto asItIs = [] {};
  turns("standing", treeAt, round->radius(), inTrunk, asItIs);
  turns("half cut", treeAt, round->radius(), inTrunk, [&] {
    if (tree->CurrentHP() == tree->MaxHP) tree->TakeDamage(tree->MaxHP / 2);
    ASSERT_GT(tree->CurrentHP(), 0);
    ASSERT_LT(tree->CurrentHP(), tree->MaxHP);
  });
  turns("stump", treeAt, round->radius(), inTrunk, [&] {
    if (tree->CurrentHP() > 0) tree->TakeDamage(tree->CurrentHP());
    ASSERT_EQ(tree->CurrentHP(), 0);
  });
  Steps(13 * 60, kDt);  // it grows back
  ASSERT_EQ(tree->CurrentHP(), tree->MaxHP);
  turns("regrown", treeAt, round->radius(), inTrunk, asItIs);
  const engine::Vector3 rockAt = solid->TransformPoint(block->center());
  const engine::Vector3 scale = solid->lossyScale();
  const float across =
      0.5f * (block->size().x * scale.x * std::abs(engine::math::Dot(solid->right(), kSideways)) +
              block->size().z * scale.z * std::abs(engine::math::Dot(solid->forward(), kSideways)));
  auto inRock = [&] {
    return DeepestLevel(car, [&](const engine::Vector3& c, const engine::Vector3& r,
                                 const engine::Vector3& f) { return InBox(c, r, f, *block); });
  };
  turns("rock", rockAt, across, inRock, asItIs);
}

}  // namespace
