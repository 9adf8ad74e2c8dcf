// Plays the walking test scene headless: the player walks east and up the ramp onto the yard
// by drags; the guide finds its way round the wall and up the ramp after it.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/vehicle/player_mover.h"
#include "tests/support/world_fixture.h"

namespace {

class WalkSceneTest : public testkit::WorldTest {
 protected:
  WalkSceneTest() {
    EXPECT_TRUE(GameLayers::Load(world()));
    input.SetScreenSize(720, 1280);
    engine::UISystem::Install(world());
  }
  void Play(const char* script, int frames) {
    engine::InputScript s;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(script, s, error)) << error;
    input.PlayScript(std::move(s));
    Steps(frames, 1.0f / 60.0f);
  }
  engine::InputSystem& input = engine::InputSystem::Install(world());
};

TEST_F(WalkSceneTest, ThePlayerClimbsTheRampAndTheGuideFollowsRoundTheWall) {
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("walk_test").ok) << log().Texts().back();
  auto* surface = world().FindObjectOfType<engine::NavMeshSurface>();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->navMesh(), nullptr);
  auto* player = world().FindObjectOfType<PlayerMover>();
  auto* guide = world().FindObjectOfType<engine::NavMeshAgent>();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(guide, nullptr);

  // East along the wall to the ramp's foot, then north up the ramp onto the yard; let go.
  Play(R"(frames 10
down 360 640
glide 440 640 6
frames 125
glide 368 770 8
frames 200
up
frames 300
)",
       660);

  const engine::Vector3 p = player->transform().position();
  EXPECT_NEAR(p.y, 1.5f, 0.05f) << engine::math::ToString(p);  // on the yard
  EXPECT_GT(p.z, 9);
  EXPECT_FALSE(player->IsWalking());
  // The guide came round the wall and up the ramp, and stands at its stopping distance.
  const engine::Vector3 g = guide->transform().position();
  EXPECT_NEAR(g.y, 1.5f, 0.1f) << engine::math::ToString(g);
  EXPECT_NEAR(engine::math::Distance(g * engine::Vector3(1, 0, 1), p * engine::Vector3(1, 0, 1)),
              guide->stoppingDistance, 0.3f);
  EXPECT_TRUE(log().Texts().empty()) << ::testing::PrintToString(log().Texts());
}

}  // namespace
