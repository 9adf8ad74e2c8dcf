/*
 * Instantiates the vehicle template in a headless world and checks it at three levels: the
 * references between its components, the separation of two copies, and the trigger events it
 * causes while moving. Spawn makes each vehicle, At digs out components by child path, and
 * AddVolume builds the static triggers for the driving test. The fixture's world and captured log
 * are the shared state, so a test has to spawn before it steps frames and reads results.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_store.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/shell/trigger_helper.h"
#include "tests/game/vehicle/player_rig.h"

namespace {

using playertest::PlayerTest;

// The path is relative to `root`, with slashes between levels, as in "Body/Tracks". Null means
// either that the child is absent or that it has no T, so assert on the result before
// dereferencing it.
template <class T>
T* At(engine::GameObject& root, const char* path) {
  engine::Transform* t = root.transform().Find(path);
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

class VehicleTemplateTest : public PlayerTest {
 protected:
  /// A trigger box with a TriggerHelper, under `parent` (at the root when null).
  engine::GameObject* AddVolume(const char* name, engine::GameObject* parent,
                                const engine::Vector3& position, const engine::Vector3& size,
                                int layer) {
    // Built inactive and switched on last, so the volume only becomes active once its size,
    // trigger flag and layer are set.
    engine::GameObject* go = MakeInactive(name, parent);
    go->transform().SetLocalPosition(position);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    box->SetLayer(layer);
    go->AddComponent<TriggerHelper>();
    go->SetActive(true);
    return go;
  }

  // Returns null when the template fails to load, so callers assert on the result first. Every
  // copy is placed at the same point, (0, 1, 0).
  engine::GameObject* Spawn() {
    engine::GameObject* tmpl = engine::Assets::LoadTemplate("templates/vehicle");
    if (!tmpl) return nullptr;
    engine::GameObject* copy = world().Instantiate(*tmpl);
    copy->transform().SetPosition({0, 1, 0});
    return copy;
  }
};

TEST_F(VehicleTemplateTest, LoadsAndItsWiringResolvesInsideTheCopy) {
  engine::GameObject* v = Spawn();
  // A failed load may have logged its reason, so the first log line becomes the failure message;
  // the empty check guards the index.
  ASSERT_NE(v, nullptr) << (log().Lines().empty() ? "" : log().Lines()[0].text);
  auto* manager = v->GetComponent<PlayerManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(PlayerManager::instance, manager);

  // Each expected value is looked up on the copy itself, so a reference still pointing into the
  // template would fail the comparison.
  EXPECT_EQ(manager->simpleCar, v->GetComponent<SimpleCar>());
  EXPECT_EQ(manager->resourceInventory, v->GetComponent<ResourceInventory>());
  EXPECT_EQ(manager->textureManager, v->GetComponent<TextureManager>());
  auto* pile = At<StackPlace>(*v, "Pile");
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(manager->stackPlace, pile);
  auto* full = At<CanvasControl_FullCapacity>(*v, "FullSign");
  auto* cash = At<CanvasControl_CashCollection>(*v, "CashSign");
  EXPECT_EQ(manager->canvasControl_FullCapacity, full);
  EXPECT_EQ(manager->canvasControl_CashCollection, cash);
  EXPECT_EQ(manager->cashParticle, At<engine::ParticleSystem>(*v, "CashFx"));
  ASSERT_TRUE(manager->driverObject);
  EXPECT_EQ(&manager->driverObject->transform(), v->transform().Find("Body/Driver"));
  EXPECT_EQ(manager->textureManager->material, At<engine::MeshRenderer>(*v, "Body/Tracks"));
  ASSERT_NE(full, nullptr);
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(full->stackPlace, pile);
  EXPECT_EQ(cash->amountText, At<engine::Text>(*v, "CashSign/Amount"));
  EXPECT_EQ(cash->anim, At<engine::Animation>(*v, "CashSign"));
  ASSERT_TRUE(cash->anim->clip);

  const auto* car = v->GetComponent<SimpleCar>();
  ASSERT_TRUE(car->inputProvider);
  EXPECT_NE(world().FindObjectOfType<InputManager>(), nullptr) << "made from the provider";
  // Walks over the addresses of the four fields, so each check reads the car's own reference.
  // Every wheel must sit directly under the vehicle root.
  for (const auto* wheel : {&car->wheel_FR, &car->wheel_FL, &car->wheel_RR, &car->wheel_RL}) {
    ASSERT_TRUE(*wheel);
    EXPECT_EQ((*wheel)->parent(), &v->transform());
  }

  EXPECT_EQ(pile->rows, 2);
  EXPECT_EQ(pile->cols, 2);
  EXPECT_EQ(pile->maxCapacity, 10);
  // A solid collider on the vehicle layer, where item pickup triggers find the pile.
  auto* body = pile->gameObject().GetComponent<engine::BoxCollider>();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->isTrigger());
  EXPECT_EQ(body->layer(), ResourceItem::kVehicleLayer);

  EXPECT_FLOAT_EQ(car->MaxForwardSpeed(), manager->savedSpeed * 1.2f);
  EXPECT_FALSE(full->gameObject().activeSelf());
  EXPECT_FALSE(cash->gameObject().activeSelf());

  Steps(5, 0.02f);
  // The message is evaluated only on failure, when the log has at least one line, so indexing [0]
  // is in range.
  EXPECT_TRUE(log().Lines().empty()) << log().Lines()[0].text;
}

TEST_F(VehicleTemplateTest, CopiesPlayIndependently) {
  engine::GameObject* a = Spawn();
  ASSERT_NE(a, nullptr);
  engine::GameObject* b = Spawn();
  ASSERT_NE(b, nullptr);
  Steps(3, 0.02f);
  auto* tracksA = At<engine::MeshRenderer>(*a, "Body/Tracks");
  auto* tracksB = At<engine::MeshRenderer>(*b, "Body/Tracks");
  EXPECT_NE(tracksA->material(), tracksB->material()) << "each scrolls its own copy";

  auto* pileA = At<StackPlace>(*a, "Pile");
  // Fills the pile to its limit of 10, which is why the brick count below is 10 for this copy and
  // 0 for the other.
  for (int i = 0; i < pileA->maxCapacity; ++i)
    ASSERT_TRUE(pileA->AddToStack(Item("brick")));
  EXPECT_TRUE(At<CanvasControl_FullCapacity>(*a, "FullSign")->gameObject().activeSelf());
  EXPECT_FALSE(At<CanvasControl_FullCapacity>(*b, "FullSign")->gameObject().activeSelf());
  EXPECT_EQ(a->GetComponent<ResourceInventory>()->GetItemAmount("brick"), 10);
  EXPECT_EQ(b->GetComponent<ResourceInventory>()->GetItemAmount("brick"), 0);
}

TEST_F(VehicleTemplateTest, DrivingThroughStaticVolumesEachHearsOnlyItsLayers) {
  // The car moves its Transform; its kinematic body makes the pile's collider and the
  // harvesting detector (a sphere of radius 7) ride on a body, so static volumes on the ground
  // hear them, each only from the layers the game's layer asset lets it meet.
  ASSERT_TRUE(GameLayers::Load(world()));
  engine::GameObject* v = Spawn();
  ASSERT_NE(v, nullptr);
  auto* body = v->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(At<engine::BoxCollider>(*v, "Pile")->attachedRigidbody(), body);

  // One list shared by all three listeners, so it records the order of events across volumes.
  std::vector<std::string> calls;
  auto listen = [&](engine::GameObject* volume) {
    auto* helper = volume->GetComponent<TriggerHelper>();
    // Captured by value below, because this local ends when `listen` returns while the handlers
    // run later.
    const std::string name = volume->Name();
    helper->EnterTriggerEvent.Add(
        [&calls, name](engine::Collider* c) { calls.push_back(name + " enter " + c->Name()); });
    helper->ExitTriggerEvent.Add(
        [&calls, name](engine::Collider* c) { calls.push_back(name + " exit " + c->Name()); });
  };
  // Along z the volumes cover 2 to 6, 9.5 to 10.5 and 14 to 18, so they never overlap.
  listen(AddVolume("Station", nullptr, {0, 1, 4}, {4, 3, 4}, GameLayers::kStation));
  listen(AddVolume("Tree", nullptr, {0, 1, 10}, {1, 3, 1}, GameLayers::kDamageable));
  listen(AddVolume("Other", nullptr, {0, 1, 16}, {4, 3, 4}, 3));  // an unnamed layer

  // 100 moves of 0.2 cover 20 units, past the last volume's far face at 18. A physics step follows
  // each move, and 0.2 is well under the thinnest volume's depth of 1, so none is jumped over.
  for (int i = 0; i < 100; ++i) {  // to the ground's edge
    v->transform().Translate({0, 0, 0.2f});
    Steps(1, 0.02f);
  }
  // An exact match, so an extra, missing or reordered event fails. The wide detector reaches the
  // tree before the pile has left the station, and leaves it only after the pile has entered the
  // last volume.
  EXPECT_EQ(calls, (std::vector<std::string>{"Station enter Pile", "Tree enter Detector",
                                             "Station exit Pile", "Other enter Pile",
                                             "Tree exit Detector", "Other exit Pile"}));
}

}  // namespace
