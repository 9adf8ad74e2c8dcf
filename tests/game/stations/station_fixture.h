#pragma once
// Test ground for stations: the item fixture plus a vehicle pile that rides on a kinematic body
// (so station volumes report it), trigger volumes on the station layer, a finger on the screen,
// and helpers to load the vehicle and to drive its pile in and out of a volume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "tests/game/items/item_fixture.h"

namespace stations_test {

class StationTest : public items_test::ItemWorldTest {
 protected:
  /// Where the vehicle waits, far from every volume.
  static constexpr engine::Vector3 kAway{0, 0, -30};

  void SetUp() override {
    ItemWorldTest::SetUp();
    input = &engine::InputSystem::Install(world());
    vehicle = MakePile(kAway, 10, {1, 1, 1});
    auto* body = vehicle->gameObject().AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
  }

  /// A trigger box of 3 × 2 × 3 on the station layer, seen only by the vehicle's layer.
  engine::GameObject* MakeVolume(const std::string& name, const engine::Vector3& position) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetLayer(GameLayers::kStation);
    box->SetSize({3, 2, 3});
    return go;
  }

  /// Copies of `kind` made and stacked on the vehicle, bottom first, already at rest.
  std::vector<ResourceItem*> Load(StackPlace& pile, const std::vector<const ResourceItem*>& kinds) {
    std::vector<ResourceItem*> items;
    for (const ResourceItem* kind : kinds) {
      ResourceItem* item = Spawn(*kind, pile.transform().position());
      EXPECT_TRUE(pile.AddToStack(item));
      item->SetInitialState(item->resourceStat_Collect);
      items.push_back(item);
    }
    Steps(40);  // every item has landed in its slot
    return items;
  }

  /// Puts the vehicle's pile at `position`; the next physics step reports the change.
  void MoveVehicle(const engine::Vector3& position) { vehicle->transform().SetPosition(position); }

  void FingerDown() { input->FeedPointer(true, 300, 300); }
  void FingerUp() { input->FeedPointer(false, 300, 300); }

  std::vector<std::string> KindsIn(const StackPlace& pile) const {
    std::vector<std::string> out;
    for (const auto& ref : pile.stackedItems)
      out.push_back(ref ? ref->resourceName : "<destroyed>");
    return out;
  }

  int CountOfKind(const std::string& kind) {
    int n = 0;
    for (ResourceItem* item : world().FindObjectsOfType<ResourceItem>())
      if (item->resourceName == kind) ++n;
    return n;
  }

  engine::InputSystem* input = nullptr;
  StackPlace* vehicle = nullptr;
};

}  // namespace stations_test
