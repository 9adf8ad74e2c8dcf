// The level's tutorial from a first start: a line of text in the HUD for every step ("Drive to
// the forest", "Cut trees: N logs", "Bring the logs to the workshop"), the arrow on the nearest
// tree that still has logs (the next one once it is felled), steps that cover the workshop's
// whole order, and a drag hint that goes once the player has driven.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/render/material_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damager_agent.h"
#include "game/items/game_layers.h"
#include "game/orders/order_manager.h"
#include "game/tutorial/glow_line.h"
#include "game/tutorial/tutorial_arrow_3d.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class TutorialSceneTest : public testkit::WorldTest {
 protected:
  TutorialSceneTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    EXPECT_TRUE(GameLayers::Load(world()));
    input.SetScreenSize(720, 1280);
    engine::UISystem::Install(world());
  }

  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok);
    player = PlayerManager::instance.Get();
    ASSERT_NE(player, nullptr);
    input.FeedPointer(true, 360, 640);  // the start screen takes a tap
    Steps(2, kDt);
    input.FeedPointer(false, 360, 640);
    Steps(10, kDt);
  }
  std::string Line() {
    if (!TutorialManager::Instance) return "(no tutorial)";
    engine::Text* text = TutorialManager::Instance->hintText.Get();
    return text && text->gameObject().activeInHierarchy() ? text->text : "";
  }
  engine::GameObject* Shown(const char* name) {
    engine::GameObject* found = nullptr;
    world().ForEachObject(
        [&](engine::GameObject& go) {
          if (!found && go.Name() == name && go.activeInHierarchy()) found = &go;
        },
        true);
    return found;
  }
  void Place(float x, float z) {
    engine::Transform& car = player->transform();
    car.SetPosition({x, car.position().y, z});
    Steps(20, kDt);
  }
  TutorialArrow3D* Arrow() {
    TutorialArrow3D* arrow = world().FindObjectOfType<TutorialArrow3D>(true);
    EXPECT_NE(arrow, nullptr);
    return arrow;
  }
  // The nearest standing tree to the vehicle.
  Damageable* NearestTree() {
    Damageable* best = nullptr;
    float bestDistance = 0;
    for (Damageable* d : world().FindObjectsOfType<Damageable>()) {
      if (d->gameObject().Name().rfind("Tree", 0) != 0 || d->CurrentHP() <= 0) continue;
      const float distance =
          engine::math::Magnitude(d->transform().position() - player->transform().position());
      if (!best || distance < bestDistance) {
        best = d;
        bestDistance = distance;
      }
    }
    return best;
  }

  engine::InputSystem& input = engine::InputSystem::Install(world());
  PlayerManager* player = nullptr;
};

TEST_F(TutorialSceneTest, EveryStepSpeaksAndTheArrowFindsTheNearestTreeWithLogs) {
  Load();
  EXPECT_EQ(Line(), "Drive to the forest");
  ASSERT_NE(Shown("Hint"), nullptr) << "the drag hint shows before the first drive";
  player->GetComponent<DamagerAgent>()->CanDamage = false;  // trees felled by hand below

  Place(-24, 10);  // at the forest's edge
  EXPECT_EQ(Shown("Hint"), nullptr) << "gone once the player has driven";
  EXPECT_EQ(Line(), "Cut trees: 8 logs");
  Damageable* first = NearestTree();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(Arrow(), nullptr);
  EXPECT_EQ(Arrow()->targetTransform.Get(), &first->transform());

  first->TakeDamage(first->MaxHP);  // felled: the arrow moves on to the next tree with logs
  Steps(30, kDt);
  Damageable* next = NearestTree();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, first);
  EXPECT_EQ(Arrow()->targetTransform.Get(), &next->transform());

  // The workshop's whole order is the tutorial's: eight logs collected, then delivered.
  OrderManager* workshop = nullptr;
  for (OrderManager* m : world().FindObjectsOfType<OrderManager>())
    if (m->saveKey == "workshop") workshop = m;
  ASSERT_NE(workshop, nullptr);
  int wanted = 0;
  for (const OrderInfoPart& part : workshop->CurrentOrderInfo()->orderList)
    wanted += part.currentResourceCount;
  EXPECT_EQ(wanted, 8);
  auto* collect = world().FindObjectOfType<TutorialStep_Crush>();
  auto* deliver = world().FindObjectOfType<TutorialStep_Build>();
  ASSERT_NE(collect, nullptr);
  ASSERT_NE(deliver, nullptr);
  EXPECT_EQ(collect->collectResourceCount, wanted);
  EXPECT_EQ(deliver->dropResouceCount, wanted);

  collect->collectResourceCount = 3;  // as if five had come in
  Steps(2, kDt);
  EXPECT_EQ(Line(), "Cut trees: 3 logs");
  collect->collectResourceCount = 0;
  Steps(3, kDt);
  EXPECT_EQ(Line(), "Bring the logs to the workshop");
  EXPECT_EQ(Arrow()->targetTransform.Get(), deliver->targetArrow.Get()) << "the delivery place";
  ASSERT_NE(deliver->targetArrow.Get(), nullptr);
  EXPECT_EQ(deliver->targetArrow->gameObject().Name(), "Place");
  deliver->dropResouceCount = 0;
  Steps(3, kDt);
  EXPECT_EQ(Line(), "") << "no line once the tutorial is over";
}

}  // namespace

namespace {

// No key press: the target the arrow points at glows by itself, at once and again later, and
// the glow moves on with the target.
TEST_F(TutorialSceneTest, TheArrowsTargetGlowsOnItsOwn) {
  Load();
  TutorialArrow3D* arrow = Arrow();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->TargetGlow(), nullptr) << "a spot on the map has nothing to light";
  Place(-22, 18);  // at the forest: the arrow turns to the nearest tree
  int sweepFrames = 0;
  int quietFrames = 0;
  for (int i = 0; i < 5 * 60; ++i) {
    Steps(1, kDt);
    const GlowLine* glow = arrow->TargetGlow();
    ASSERT_NE(glow, nullptr) << "frame " << i;
    ASSERT_NE(glow->GlowMaterial(), nullptr);
    const engine::Vector4 rect = glow->GlowMaterial()->GetVector("_ScreenBound");
    (rect.y > rect.x ? sweepFrames : quietFrames) += 1;
  }
  EXPECT_GE(sweepFrames, 100) << "two sweeps of a second in five seconds";
  EXPECT_GT(quietFrames, 0) << "with pauses between them";
  EXPECT_EQ(&arrow->TargetGlow()->transform(), arrow->targetTransform.Get());
}

}  // namespace
