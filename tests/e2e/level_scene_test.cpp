// The level map as the player meets it, headless: the harvestables where the level puts them,
// standing on the ground the wheels use; the fence keeping the vehicle on the map in every
// direction; the quarry's ledge climbed and dropped off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/harvest/damageable.h"
#include "game/items/game_layers.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kFence = 57.0f;  // the fence's walls stand just outside this line

class LevelSceneTest : public testkit::WorldTest {
 protected:
  LevelSceneTest() { Prepare(); }

  void Prepare() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    EXPECT_TRUE(GameLayers::Load(world()));
    engine::InputSystem::Install(world()).SetScreenSize(1280, 720);
    engine::UISystem::Install(world());
  }

  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
    player = PlayerManager::instance.Get();
    ASSERT_NE(player, nullptr);
    Steps(2, kDt);  // the start screen opens before the first frame; tap it away
    Input().FeedPointer(true, 640, 360);
    Step(kDt);
    Input().FeedPointer(false);
    Steps(5, kDt);
  }

  engine::InputSystem& Input() { return *engine::InputSystem::Find(world()); }
  Vector3 Position() const { return player->transform().position(); }

  /// Holds a full-throttle drag towards (east, north) for `frames`, then lets go.
  void Hold(float east, float north, int frames) {
    const float length = std::sqrt(east * east + north * north);
    Input().FeedPointer(true, 640, 360);
    Step(kDt);
    for (int i = 0; i < frames; ++i) {
      Input().FeedPointerMove(640 + east / length * 120, 360 + north / length * 120);
      Step(kDt);
    }
    Input().FeedPointer(false);
    Steps(30, kDt);
  }

  /// Steers by sight towards (x, z) until within `within` metres. False if not there in time.
  bool DriveTo(float x, float z, float within, int maxFrames = 1800) {
    Input().FeedPointer(true, 640, 360);
    Step(kDt);
    for (int frame = 0; frame < maxFrames; ++frame) {
      const Vector3 p = Position();
      const float dx = x - p.x, dz = z - p.z;
      const float distance = std::sqrt(dx * dx + dz * dz);
      if (distance < within) {
        Input().FeedPointer(false);
        Steps(30, kDt);
        return true;
      }
      const float reach = distance > 6 ? 120.0f : 60.0f;
      Input().FeedPointerMove(640 + dx / distance * reach, 360 + dz / distance * reach);
      Step(kDt);
    }
    Input().FeedPointer(false);
    return false;
  }

  /// Height of the ground (layer 0) under (x, z), or NaN where there is none.
  static float GroundAt(float x, float z) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({x, 20, z}, {0, -1, 0}, hit, 40, engine::LayerMask(1u)))
      return NAN;
    return hit.point.y;
  }

  PlayerManager* player = nullptr;
};

TEST_F(LevelSceneTest, HarvestablesStandInTheirAreasOnTheGround) {
  Load();
  struct Area {
    const char* prefix;
    size_t count;
    float x0, x1, z0, z1;
    float apart;  // the least distance between two of them
  };
  const Area areas[] = {
      {"Tree", 20, -52, -20, 14, 52, 5},
      {"Rock", 12, 22, 52, 20, 52, 5},
      {"RuinedWall", 8, -34, 34, -56, -36, 4},
      {"Woodpile", 4, -34, 34, -56, -36, 4},
  };
  std::vector<engine::GameObject*> all;  // walls and woodpiles are Damageables too
  for (Damageable* d : world().FindObjectsOfType<Damageable>())
    all.push_back(&d->gameObject());
  for (const Area& area : areas) {
    std::vector<Vector3> at;
    for (engine::GameObject* go : all)
      if (go->activeInHierarchy() && go->Name().rfind(area.prefix, 0) == 0 &&
          go->Name().find_first_not_of("0123456789", std::string(area.prefix).size()) ==
              std::string::npos)
        at.push_back(go->transform().position());
    EXPECT_EQ(at.size(), area.count) << area.prefix;
    for (size_t i = 0; i < at.size(); ++i) {
      const Vector3& p = at[i];
      EXPECT_TRUE(p.x >= area.x0 && p.x <= area.x1 && p.z >= area.z0 && p.z <= area.z1)
          << area.prefix << " " << i << " at " << engine::math::ToString(p);
      const float ground = GroundAt(p.x, p.z);
      EXPECT_NEAR(p.y, ground, 0.15f) << area.prefix << " " << i << ": not on the ground";
      for (size_t j = i + 1; j < at.size(); ++j) {
        const float d = std::hypot(p.x - at[j].x, p.z - at[j].z);
        EXPECT_GE(d, area.apart) << area.prefix << " " << i << " and " << j;
      }
    }
  }
}

TEST_F(LevelSceneTest, TheFenceKeepsTheVehicleOnTheMap) {
  struct Case {
    const char* name;
    float east, north;
    float travel = 40;  // at least this far from the start when it stops
  };
  // North-west runs into the forest, whose trees are solid: it stops among them.
  const Case cases[] = {{"north", 0, 1},
                        {"south", 0, -1},
                        {"east", 1, 0},
                        {"west", -1, 0},
                        {"north-west", -1, 1, 25}};
  for (const Case& c : cases) {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    Prepare();
    Load();
    const Vector3 start = Position();
    Hold(c.east, c.north, 15 * 60);  // long enough to cross the map twice
    const Vector3 p = Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.name;
    EXPECT_LT(std::fabs(p.x), kFence) << c.name;
    EXPECT_LT(std::fabs(p.z), kFence) << c.name;
    EXPECT_GT(std::hypot(p.x - start.x, p.z - start.z), c.travel) << c.name << ": it got far";
    EXPECT_GT(p.y, 0.5f) << c.name << ": still on the ground";
  }
}

TEST_F(LevelSceneTest, TheQuarryPathClimbsTheLedgeAndTheVehicleDropsOffItsFace) {
  Load();
  ASSERT_TRUE(DriveTo(14, 14, 3));
  EXPECT_NEAR(Position().y, 1, 0.1f) << "on the meadow";
  ASSERT_TRUE(DriveTo(30, 30, 2));
  const float terrace = GroundAt(30, 30);
  EXPECT_GT(terrace, 1.5f) << "the quarry stands above the meadow";
  EXPECT_NEAR(Position().y, GroundAt(Position().x, Position().z) + 1, 0.2f) << "on the terrace";
  // West over the ledge at z 30: down to the meadow's ride height.
  ASSERT_TRUE(DriveTo(12, 30, 2));
  EXPECT_NEAR(Position().y, 1, 0.1f) << "back down on the meadow";
}

// With every site built, each pad a player drives onto is reachable past the buildings'
// footprints, starting from where the last one left the vehicle.
TEST_F(LevelSceneTest, EveryPadIsReachableOnceTheLevelIsBuilt) {
  for (const char* site : {"workshop", "house", "kiln", "shop", "townHall"})
    engine::Store::SetInt(std::string(site) + "_isCompleted", 1);
  engine::Store::SetInt("market_isCompleted", 1);
  Load();
  // The level-complete panel would hold the finger from steering: this drive is about the pads.
  engine::Transform* panel = world().Find("UI")->transform().Find("LevelCompletePanel");
  ASSERT_NE(panel, nullptr);
  panel->gameObject().SetActive(false);
  struct Leg {
    const char* pad;
    std::vector<std::pair<float, float>> via;  // round the buildings, as a player drives
  };
  const Leg legs[] = {
      {"CapacityUpgrade", {}},
      {"Stations/HouseCash/Pickup", {}},
      {"Stations/Sawmill/Intake", {}},
      {"Stations/Sawmill/Outlet", {{-9, 19}}},
      {"Stations/Market/Open/Counter", {{-8, 14}, {-6, -2}, {-4, -14}, {-18, -30}}},
      {"Stations/Market/Open/Pickup", {}},
      {"Stations/ShopCash/Pickup", {{-12, -18}, {-1, -19}}},
      {"Stations/TownHallCash/Pickup", {{4, -20}, {20, -21}}},
      {"Stations/Kiln/Intake", {{24, -20}, {36, -4}}},
      {"Stations/Kiln/Outlet", {{36, 15}}},
  };
  for (const Leg& leg : legs) {
    const std::string path = leg.pad;
    const size_t slash = path.find('/');
    engine::GameObject* root = world().Find(path.substr(0, slash));
    ASSERT_NE(root, nullptr) << path;
    engine::Transform* pad = slash == std::string::npos
                                 ? &root->transform()
                                 : root->transform().Find(path.substr(slash + 1));
    ASSERT_NE(pad, nullptr) << path;
    ASSERT_TRUE(pad->gameObject().activeInHierarchy()) << path;
    for (const auto& [x, z] : leg.via)
      EXPECT_TRUE(DriveTo(x, z, 2.0f, 1200)) << path << " via (" << x << ", " << z << "): stuck at "
                                             << engine::math::ToString(Position());
    const Vector3 at = pad->position();
    EXPECT_TRUE(DriveTo(at.x, at.z, 1.2f, 1200))
        << path << ": stuck at " << engine::math::ToString(Position());
  }
}

}  // namespace
