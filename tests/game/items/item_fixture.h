#pragma once
// Test ground for resource items: level ground on layer 0, the game's layer asset loaded, and
// builders for a code-made item template, the player's vehicle, a pile with a solid collider
// on the vehicle's layer, and fixed destination points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/lib/stacking/stackable.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace items_test {

inline ::testing::AssertionResult Near(const engine::Vector3& actual,
                                       const engine::Vector3& expected, float tolerance = 1e-4f) {
  const engine::Vector3 d = actual - expected;
  if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << engine::math::ToString(actual) << ", expected "
                                       << engine::math::ToString(expected);
}

class ItemWorldTest : public testkit::WorldTest {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    ASSERT_TRUE(GameLayers::Load(world()));
    engine::GameObject* ground = MakeInactive("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->SetSize({60, 1, 60});
    box->SetLayer(ResourceItem::kGroundLayer);
    ground->SetActive(true);
  }

  /// A template item wired as the content templates are: states, arc mover and effects,
  /// marker, a kinematic body with a solid box on the item layer, and a child "Pickup" with
  /// the (switched off) pickup trigger and its TriggerHelper. No launch speed, no spin.
  ResourceItem* MakeTemplate(const std::string& kind) {
    engine::GameObject* root = world().CreateTemplate(kind);
    auto* item = root->AddComponent<ResourceItem>();
    item->resourceName = kind;
    item->resourceIcon = "icon_" + kind;
    auto* drop = root->AddComponent<ResourceStat_Drop>();
    auto* collect = root->AddComponent<ResourceStat_Collect>();
    auto* unload = root->AddComponent<ResourceStat_Unload>();
    auto* mover = root->AddComponent<SplashObjectMovemenet>();
    auto* helper = root->AddComponent<SplashObjectHelper>();
    auto* stackable = root->AddComponent<Korvale::Stacking::Stackable>();
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->SetLayer(ResourceItem::kItemLayer);
    box->SetSize({0.4f, 0.2f, 0.3f});
    box->SetCenter({0, 0.1f, 0});

    engine::GameObject* pickup = world().CreateTemplate("Pickup", &root->transform());
    auto* trigger = pickup->AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetLayer(ResourceItem::kPickupLayer);
    trigger->SetRadius(0.5f);
    trigger->SetCenter({0, 0.1f, 0});
    trigger->SetEnabled(false);
    auto* helperOfTrigger = pickup->AddComponent<TriggerHelper>();

    item->resourceStat_Drop = drop;
    item->resourceStat_Collect = collect;
    item->resourceStat_Unload = unload;
    item->splashObjectMovemenet = mover;
    item->splashObjectHelper = helper;
    item->objectRigidBody = body;
    item->resourceCollider = trigger;
    drop->triggerHelper = helperOfTrigger;
    drop->colliderActiveDelay = 0.6f;
    collect->stackable = stackable;
    collect->collectTime = 0.5f;
    collect->isOrderlyTransfrom = true;
    helper->splashObjectMovemenet = mover;
    helper->scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 2);
    return item;
  }

  /// The player's vehicle: an object with the PlayerManager (no designer references).
  PlayerManager* MakePlayer(const engine::Vector3& position) {
    engine::GameObject* vehicle = MakeInactive("Vehicle");
    vehicle->transform().SetPosition(position);
    auto* player = vehicle->AddComponent<PlayerManager>();
    vehicle->SetActive(true);
    return player;
  }

  /// A 2 × 2 pile whose object carries a solid box collider on the vehicle's layer (static,
  /// moved by its Transform), as the vehicle's pile does.
  StackPlace* MakePile(const engine::Vector3& position, int capacity,
                       const engine::Vector3& colliderSize = {3, 2, 3}) {
    engine::GameObject* go = MakeInactive("Pile");
    go->transform().SetPosition(position);
    auto* pile = go->AddComponent<StackPlace>();
    pile->rows = 2;
    pile->cols = 2;
    pile->maxCapacity = capacity;
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(colliderSize);
    box->SetLayer(ResourceItem::kVehicleLayer);
    go->SetActive(true);
    return pile;
  }

  /// A fixed destination point.
  Korvale::Stacking::StackTransform* MakePoint(const std::string& name,
                                               const engine::Vector3& position) {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(position);
    return go->AddComponent<Korvale::Stacking::StackTransform>();
  }

  /// A copy of `original` at `position` made as stations make items: no drop state.
  ResourceItem* Spawn(const ResourceItem& original, const engine::Vector3& position) {
    ResourceItem* item = world().Instantiate(original);
    item->transform().SetPosition(position);
    return item;
  }

  /// Steps frames of kDt until `done` holds (checked after each frame) or `maxFrames` ran.
  /// Returns the number of frames run.
  int StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
      Step(kDt);
      if (done()) return frame;
    }
    return maxFrames + 1;
  }

  static engine::Transform* ParentOf(const ResourceItem* item) {
    return item->transform().parent();
  }
  static Korvale::Stacking::StackTransform* SlotOf(const ResourceItem* item) {
    return item->GetComponent<Korvale::Stacking::Stackable>()->TargetStackTransform().Get();
  }
};

}  // namespace items_test
