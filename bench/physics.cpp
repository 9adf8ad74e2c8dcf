// Cost of one physics step of a World (our components on Bullet) against the same bodies
// stepped with Bullet directly: 500 resting (asleep) and 100 flying (awake) small bodies over
// a ground box, plus four ray casts per step, as the vehicle casts.
//   BM_EngineFixedStep  the World's PhysicsSystem::FixedStep and four Physics::Raycast
//   BM_RawBulletStep    stepSimulation and four rayTest on a Bullet world set up alike
//   BM_EngineFrame      a whole World::Step (one fixed step and the frame around it)
//   BM_Overhead         the first two in turn, in blocks; counter ratio = engine / raw
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace {

constexpr int kResting = 500;
constexpr int kFlying = 100;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 300;  // resting bodies fall asleep, as items lying about do
// Flyers go back to their start every so many steps (in both variants), so that they keep
// flying over the ground; they are fast enough (3 to 4 units/s) never to fall asleep.
constexpr int kFlightSteps = 500;

struct Placement {
  btVector3 position;
  btVector3 velocity;
  bool sphere;
  bool flying;
};

/// The bodies both variants simulate, in creation order.
std::vector<Placement> Layout() {
  std::vector<Placement> out;
  for (int i = 0; i < kResting; ++i)
    out.push_back({btVector3((i % 25) * 1.5f - 18, 0.25f, (i / 25) * 1.5f - 15), btVector3(0, 0, 0),
                   i % 2 == 0, false});
  for (int i = 0; i < kFlying; ++i)
    out.push_back({btVector3((i % 10) * 2.0f - 10, 20 + (i / 10) * 2.0f, 0),
                   btVector3(3, 0.5f * (i % 3), -2), i % 2 == 1, true});
  return out;
}

const btVector3 kRayOrigins[4] = {
    {1.1f, 3, 1.2f}, {-1.3f, 3, 1.1f}, {1.2f, 3, -1.4f}, {-1.0f, 3, -1.3f}};

class EngineScene {
 public:
  EngineScene() {
    engine::log::SetConsoleEnabled(false);
    world_ = std::make_unique<engine::World>();
    engine::GameObject* ground = world_->CreateGameObject("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    for (const Placement& p : Layout()) {
      engine::GameObject* go = world_->CreateGameObject("body");
      go->SetActive(false);
      go->transform().SetPosition({p.position.x(), p.position.y(), p.position.z()});
      if (p.sphere) {
        go->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
      } else {
        go->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
      }
      auto* body = go->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(!p.flying);
      go->SetActive(true);
      body->SetVelocity({p.velocity.x(), p.velocity.y(), p.velocity.z()});
      if (p.flying) {
        body->SetAngularVelocity({0.3f, 0.5f, 0.1f});
        flyers_.push_back({body, p});
      }
    }
    for (int i = 0; i < kSettleSteps; ++i)
      world_->Step(kStep);
    physics_ = &engine::PhysicsSystem::Of(*world_);
  }
  /// One fixed step of the physics alone, as the World runs it, and the rays.
  void Step() {
    Relaunch();
    physics_->FixedStep(kStep);
    Rays();
  }
  /// A whole frame of the World with one fixed step, and the rays.
  void Frame() {
    Relaunch();
    world_->Step(kStep);
    Rays();
  }
  void Relaunch() {
    if (++steps_ % kFlightSteps != 0) return;
    for (auto& [body, p] : flyers_) {
      body->SetPosition({p.position.x(), p.position.y(), p.position.z()});
      body->SetVelocity({p.velocity.x(), p.velocity.y(), p.velocity.z()});
    }
  }
  void Rays() {
    engine::RaycastHit hit;
    for (const btVector3& o : kRayOrigins)
      benchmark::DoNotOptimize(engine::Physics::Raycast({o.x(), o.y(), o.z()}, {0, -1, 0}, hit, 5));
  }

 private:
  std::unique_ptr<engine::World> world_;
  engine::PhysicsSystem* physics_ = nullptr;
  std::vector<std::pair<engine::Rigidbody*, Placement>> flyers_;
  long steps_ = 0;
};

class RawScene {
 public:
  RawScene()
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        groundShape_(btVector3(50, 0.5f, 50)),
        box_(btVector3(0.25f, 0.25f, 0.25f)),
        sphere_(0.25f) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    ground_.setCollisionShape(&groundShape_);
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&ground_);
    ground_.setActivationState(ISLAND_SLEEPING);
    for (const Placement& p : Layout()) {
      btCollisionShape* shape = p.sphere ? static_cast<btCollisionShape*>(&sphere_) : &box_;
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape, inertia);
      ci.m_startWorldTransform.setOrigin(p.position);
      ci.m_angularDamping = 1 - std::exp(-0.05f);
      auto body = std::make_unique<btRigidBody>(ci);
      world_.addRigidBody(body.get());
      if (p.flying) body->setGravity(btVector3(0, 0, 0));
      body->setLinearVelocity(p.velocity);
      if (p.flying) {
        body->setAngularVelocity(btVector3(0.3f, 0.5f, 0.1f));
        flyers_.push_back({body.get(), p});
      }
      bodies_.push_back(std::move(body));
    }
    for (int i = 0; i < kSettleSteps; ++i)
      world_.stepSimulation(kStep, 0, kStep);
  }
  ~RawScene() {
    for (auto& b : bodies_)
      world_.removeRigidBody(b.get());
    world_.removeCollisionObject(&ground_);
  }
  void Step() {
    if (++steps_ % kFlightSteps == 0) {
      for (auto& [body, p] : flyers_) {
        btTransform t = body->getWorldTransform();
        t.setOrigin(p.position);
        body->setCenterOfMassTransform(t);
        body->setLinearVelocity(p.velocity);
      }
    }
    world_.stepSimulation(kStep, 0, kStep);
    for (const btVector3& o : kRayOrigins) {
      btCollisionWorld::ClosestRayResultCallback hit(o, o - btVector3(0, 5, 0));
      world_.rayTest(o, o - btVector3(0, 5, 0), hit);
      benchmark::DoNotOptimize(hit.hasHit());
    }
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape groundShape_;
  btBoxShape box_;
  btSphereShape sphere_;
  btCollisionObject ground_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::pair<btRigidBody*, Placement>> flyers_;
  long steps_ = 0;
};

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

void BM_EngineFixedStep(benchmark::State& state) {
  EngineScene scene;
  for (auto _ : state)
    scene.Step();
}
BENCHMARK(BM_EngineFixedStep)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

void BM_RawBulletStep(benchmark::State& state) {
  RawScene scene;
  for (auto _ : state)
    scene.Step();
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

void BM_EngineFrame(benchmark::State& state) {
  EngineScene scene;
  for (auto _ : state)
    scene.Frame();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

// Both scenes stepped in turn, in blocks (so they do not evict each other's data at every
// step), so that load on the machine hits both alike. One iteration is one step of each.
void BM_Overhead(benchmark::State& state) {
  constexpr int kBlock = 25;
  EngineScene ours;
  RawScene raw;
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, rawTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i)
      ours.Step();
    const auto t1 = Clock::now();
    for (int i = 0; i < kBlock; ++i)
      raw.Step();
    const auto t2 = Clock::now();
    oursTime += t1 - t0;
    rawTime += t2 - t1;
  }
  state.counters["ratio"] = static_cast<double>(oursTime.count()) / rawTime.count();
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Overhead)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

}  // namespace
