#pragma once
// A player vehicle built in code for the player-manager tests: "Vehicle" with SimpleCar (base
// top speed 10, four wheel points), ResourceInventory, TextureManager scrolling the "Tracks"
// renderer, PlayerManager, a "Pile" child (StackPlace, capacity 3), the two indicators
// ("FullSign", "CashSign" with Text and Animation), a "Driver" child with an enable probe
// and a "CashFx" particle effect. Level ground under it on layer 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/type_info.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stackable.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/canvas_control_cash_collection.h"
#include "game/vehicle/canvas_control_full_capacity.h"
#include "game/vehicle/input_manager.h"
#include "game/vehicle/input_provider.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/simple_car.h"
#include "game/vehicle/texture_manager.h"
#include "tests/support/world_fixture.h"

/// Counts its enable and disable calls (the driver object's probe).
class EnableProbe : public engine::Component {
  BH_OBJECT(EnableProbe, engine::Component)
  int enables = 0;
  int disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

namespace playertest {

inline constexpr float kBaseSpeed = 10;
inline constexpr int kCapacity = 3;

struct Rig {
  engine::GameObject* root = nullptr;
  PlayerManager* manager = nullptr;
  SimpleCar* car = nullptr;
  StackPlace* pile = nullptr;
  ResourceInventory* inventory = nullptr;
  TextureManager* tracks = nullptr;
  engine::MeshRenderer* trackRenderer = nullptr;
  CanvasControl_FullCapacity* fullSign = nullptr;
  CanvasControl_CashCollection* cashSign = nullptr;
  engine::Text* cashText = nullptr;
  engine::Animation* cashAnim = nullptr;
  engine::ParticleSystem* cashFx = nullptr;
  EnableProbe* driver = nullptr;
};

class PlayerTest : public testkit::WorldTest {
 protected:
  PlayerTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    bounce_ = std::make_unique<engine::AnimationClip>();
    bounce_->SetName("bounce");
    bounce_->length = 0.3f;
    Prepare();
  }
  ~PlayerTest() override {
    world_.reset();
    engine::Analytics::SetCurrent(nullptr);
    engine::Store::SetCurrent(nullptr);
  }

  /// Input for the current world and level ground, top at y 0.
  void Prepare() {
    engine::InputSystem::Install(world());
    engine::GameObject* tmpl = world().CreateTemplate("InputManager");
    world().DontDestroyOnLoad(*tmpl);
    provider_ = std::make_unique<InputProvider>();
    provider_->_template = tmpl->AddComponent<InputManager>();
    engine::GameObject* ground = Make("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    Step(0.02f);  // the ground reaches the ray casts
  }
  /// Replaces the world by a new, empty one (a second run of the game on the same store).
  void NextRun() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    Prepare();
  }

  /// The rig, created inactive, wired, then activated. `yaw`: the vehicle's heading.
  Rig MakeRig(const std::string& name = "Vehicle", float yaw = 0) {
    Rig r;
    r.root = MakeInactive(name);
    r.root->transform().SetPositionAndRotation({0, 1, 0}, engine::math::Euler(0, yaw, 0));
    r.car = r.root->AddComponent<SimpleCar>();
    r.car->inputProvider = provider_.get();
    r.car->groundLayer = engine::LayerMask::Layer(0);
    r.car->maxForwardSpeed = kBaseSpeed;
    auto wheel = [&](const char* wheelName, float x, float z) {
      engine::GameObject* w = Make(wheelName, r.root);
      w->transform().SetLocalPosition({x, 0, z});
      return engine::Ref<engine::Transform>(&w->transform());
    };
    r.car->wheel_FR = wheel("FR", 0.9f, 1.3f);
    r.car->wheel_FL = wheel("FL", -0.9f, 1.3f);
    r.car->wheel_RR = wheel("RR", 0.9f, -1.3f);
    r.car->wheel_RL = wheel("RL", -0.9f, -1.3f);
    r.inventory = r.root->AddComponent<ResourceInventory>();

    engine::GameObject* body = Make("Tracks", r.root);
    r.trackRenderer = body->AddComponent<engine::MeshRenderer>();
    r.tracks = r.root->AddComponent<TextureManager>();
    r.tracks->material = r.trackRenderer;
    r.tracks->offsetSpeed_start = {0.25f, 0};
    r.tracks->offsetSpeed_idle = {0, 0.5f};
    r.tracks->offsetSpeed_move = {0, 3};

    engine::GameObject* pileObject = Make("Pile", r.root);
    pileObject->transform().SetLocalPosition({0, 0.5f, -0.8f});
    r.pile = pileObject->AddComponent<StackPlace>();
    r.pile->rows = 2;
    r.pile->cols = 2;
    r.pile->maxCapacity = kCapacity;

    engine::GameObject* full = Make("FullSign", r.root);
    full->transform().SetLocalPosition({0, 3, 0});
    r.fullSign = full->AddComponent<CanvasControl_FullCapacity>();
    r.fullSign->stackPlace = r.pile;

    engine::GameObject* cash = Make("CashSign", r.root);
    cash->transform().SetLocalPosition({0, 3.6f, 0});
    r.cashText = cash->AddComponent<engine::Text>();
    r.cashAnim = cash->AddComponent<engine::Animation>();
    r.cashAnim->clip = bounce_.get();
    r.cashSign = cash->AddComponent<CanvasControl_CashCollection>();
    r.cashSign->amountText = r.cashText;
    r.cashSign->anim = r.cashAnim;

    r.driver = Make("Driver", r.root)->AddComponent<EnableProbe>();
    engine::GameObject* fx = Make("CashFx", r.root);
    r.cashFx = fx->AddComponent<engine::ParticleSystem>();
    r.cashFx->playOnAwake = false;
    r.cashFx->looping = false;

    r.manager = r.root->AddComponent<PlayerManager>();
    r.manager->textureManager = r.tracks;
    r.manager->simpleCar = r.car;
    r.manager->stackPlace = r.pile;
    r.manager->canvasControl_FullCapacity = r.fullSign;
    r.manager->canvasControl_CashCollection = r.cashSign;
    r.manager->driverObject = &r.driver->gameObject();
    r.manager->resourceInventory = r.inventory;
    r.manager->cashParticle = r.cashFx;
    r.manager->cameraOffsetAngle = {40, 0, 0};
    r.root->SetActive(true);
    return r;
  }

  /// A loose resource item of `kind`, ready to be stacked.
  ResourceItem* Item(const std::string& kind) {
    engine::GameObject* go = Make(kind);
    auto* item = go->AddComponent<ResourceItem>();
    item->resourceName = kind;
    go->AddComponent<Korvale::Stacking::Stackable>();
    return item;
  }

  std::vector<engine::DesignEventRecord> Events() const {
    return engine::Analytics::Current().Memory()->Events();
  }

  std::unique_ptr<InputProvider> provider_;
  std::unique_ptr<engine::AnimationClip> bounce_;
};

}  // namespace playertest
