// A kinematic box driving circles over resting bodies it never touches, our physics against
// Bullet stepped directly on the same scene, in the same run. N cubes (0.5 m) are dropped in a
// jittered grid through 20 trigger slabs onto a ground box; a 2 × 0.5 × 2 m kinematic box drives
// a circle with its underside 0.75 m above the cubes' tops, turning with the circle, and casts
// four rays down from its corners every step. 600 steps of 1/60 s on one thread, from the drop:
// the cubes land, settle and fall asleep, and should stay asleep while the box passes over them.
//   BM_KinematicSweep/N  one iteration: both scenes built (not timed), then 600 steps of each
//                        (ours: PhysicsSystem::FixedStep, the Transform move and four
//                        Physics::Raycast; raw: the body's placement, stepSimulation, the
//                        ghosts' overlap lists and four rayTest), the order swapped every
//                        iteration. The reported time is ours.
// Counters: ratio (our time over Bullet's), engine_ms and raw_ms (the 600 steps), engine_awake
// and raw_awake (cubes whose body is awake after the last step), engine_parked.
// Pin it to one core for comparable figures:
//   taskset -c 3 build/release/bench/bench_kinematic_sweep --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kSteps = 600;
constexpr float kCube = 0.5f;
constexpr float kSpacing = 1.0f;
constexpr float kGap = 0.75f;  // from the cubes' tops to the box's underside
const btVector3 kBoxHalf(1, 0.25f, 1);
constexpr float kSpeed = 4;  // metres per second along the circle
constexpr int kTriggerRows = 4, kTriggerColumns = 5;
constexpr float kTriggerY = 2.25f, kTriggerHalfHeight = 0.25f;

struct Cube {
  btVector3 position;
  btQuaternion rotation;
};

/// A small deterministic generator, so both scenes drop the same cubes.
class Lcg {
 public:
  float Next() {  // in [0, 1)
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  uint64_t state_ = 12345;
};

int Side(int n) {
  return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
}

float Extent(int n) {
  return Side(n) * kSpacing;
}

std::vector<Cube> Cubes(int n) {
  std::vector<Cube> out;
  Lcg r;
  const int side = Side(n);
  const float origin = -0.5f * (side - 1) * kSpacing;
  for (int i = 0; i < n; ++i) {
    const float x = origin + (i % side) * kSpacing + (r.Next() - 0.5f) * 0.4f;
    const float z = origin + (i / side) * kSpacing + (r.Next() - 0.5f) * 0.4f;
    const float y = 3 + r.Next() * 3;
    const btVector3 axis(r.Next() - 0.5f, r.Next() - 0.5f, r.Next() - 0.5f);
    const btQuaternion rotation(axis.fuzzyZero() ? btVector3(0, 1, 0) : axis.normalized(),
                                r.Next() * SIMD_2_PI);
    out.push_back({btVector3(x, y, z), rotation});
  }
  return out;
}

/// The trigger slabs tile the drop area; the cubes fall through them.
std::vector<btVector3> TriggerCentres(int n, btVector3& half) {
  const float extent = Extent(n) + 2;
  half =
      btVector3(0.5f * extent / kTriggerColumns, kTriggerHalfHeight, 0.5f * extent / kTriggerRows);
  std::vector<btVector3> out;
  for (int r = 0; r < kTriggerRows; ++r)
    for (int c = 0; c < kTriggerColumns; ++c)
      out.emplace_back(-0.5f * extent + (2 * c + 1) * half.x(), kTriggerY,
                       -0.5f * extent + (2 * r + 1) * half.z());
  return out;
}

/// The box's placement at a step: on a circle of a third of the area's width, facing along it.
btTransform BoxAt(int n, int step) {
  const float radius = 0.3f * Extent(n);
  const float angle = kSpeed / radius * kStep * static_cast<float>(step);
  const float y = kCube + kGap + kBoxHalf.y();
  return btTransform(btQuaternion(btVector3(0, 1, 0), -angle),
                     btVector3(radius * std::cos(angle), y, radius * std::sin(angle)));
}

/// The rays' origins and reach: down from the box's four lower corners.
constexpr float kRayReach = 3;
void RayOrigins(const btTransform& box, btVector3 (&out)[4]) {
  const float hx = kBoxHalf.x(), hz = kBoxHalf.z(), y = -kBoxHalf.y();
  const btVector3 corners[4] = {{hx, y, hz}, {-hx, y, hz}, {hx, y, -hz}, {-hx, y, -hz}};
  for (int i = 0; i < 4; ++i)
    out[i] = box * corners[i];
}

engine::Vector3 From(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

engine::Quaternion From(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

class EngineScene {
 public:
  explicit EngineScene(int n) : n_(n) {
    engine::log::SetConsoleEnabled(false);
    world_ = std::make_unique<engine::World>();
    physics_ = &engine::PhysicsSystem::Of(*world_);
    engine::GameObject* ground = world_->CreateGameObject("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({Extent(n) + 20, 1, Extent(n) + 20});
    btVector3 half;
    for (const btVector3& c : TriggerCentres(n, half)) {
      engine::GameObject* go = world_->CreateGameObject("trigger");
      go->SetActive(false);
      go->transform().SetPosition(From(c));
      auto* box = go->AddComponent<engine::BoxCollider>();
      box->SetSize(From(2 * half));
      box->SetIsTrigger(true);
      go->SetActive(true);
    }
    for (const Cube& c : Cubes(n)) {
      engine::GameObject* go = world_->CreateGameObject("cube");
      go->SetActive(false);
      go->transform().SetPositionAndRotation(From(c.position), From(c.rotation));
      go->AddComponent<engine::BoxCollider>()->SetSize({kCube, kCube, kCube});
      cubes_.push_back(go->AddComponent<engine::Rigidbody>());
      go->SetActive(true);
    }
    box_ = world_->CreateGameObject("box");
    box_->SetActive(false);
    Place(BoxAt(n, 0));
    box_->AddComponent<engine::BoxCollider>()->SetSize(From(2 * kBoxHalf));
    box_->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    box_->SetActive(true);
  }
  void Step() {
    const btTransform at = BoxAt(n_, ++steps_);
    Place(at);
    physics_->FixedStep(kStep);
    btVector3 origins[4];
    RayOrigins(at, origins);
    engine::RaycastHit hit;
    for (const btVector3& o : origins)
      benchmark::DoNotOptimize(engine::Physics::Raycast(From(o), {0, -1, 0}, hit, kRayReach));
  }
  int Awake() const {
    int n = 0;
    for (const engine::Rigidbody* c : cubes_)
      n += c->state->body->isActive();
    return n;
  }
  int Parked() const {
    int n = 0;
    for (const engine::Rigidbody* c : cubes_)
      n += c->state->parked();
    return n;
  }

 private:
  void Place(const btTransform& t) {
    box_->transform().SetPositionAndRotation(From(t.getOrigin()), From(t.getRotation()));
  }
  int n_;
  std::unique_ptr<engine::World> world_;
  engine::PhysicsSystem* physics_ = nullptr;
  engine::GameObject* box_ = nullptr;
  std::vector<engine::Rigidbody*> cubes_;
  int steps_ = 0;
};

class RawScene {
 public:
  explicit RawScene(int n)
      : n_(n),
        dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        groundShape_(btVector3(0.5f * Extent(n) + 10, 0.5f, 0.5f * Extent(n) + 10)),
        cubeShape_(btVector3(0.5f * kCube, 0.5f * kCube, 0.5f * kCube)),
        boxShape_(kBoxHalf) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback_);
    ground_.setCollisionShape(&groundShape_);
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world_.addCollisionObject(&ground_);
    ground_.setActivationState(ISLAND_SLEEPING);

    btVector3 half;
    const std::vector<btVector3> centres = TriggerCentres(n, half);
    triggerShape_ = std::make_unique<btBoxShape>(half);
    for (const btVector3& c : centres) {
      auto ghost = std::make_unique<btGhostObject>();
      ghost->setCollisionShape(triggerShape_.get());
      ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
      ghost->setCollisionFlags(ghost->getCollisionFlags() |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
      // Triggers meet bodies only, not the static ground or each other.
      world_.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter |
                                                                btBroadphaseProxy::SensorTrigger));
      ghost->setActivationState(ISLAND_SLEEPING);
      triggers_.push_back(std::move(ghost));
    }

    btVector3 inertia;
    cubeShape_.calculateLocalInertia(1, inertia);
    for (const Cube& c : Cubes(n)) {
      btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &cubeShape_, inertia);
      ci.m_startWorldTransform = btTransform(c.rotation, c.position);
      ci.m_angularDamping = 1 - std::exp(-0.05f);
      auto body = std::make_unique<btRigidBody>(ci);
      body->setFlags(body->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      world_.addRigidBody(body.get());
      cubes_.push_back(std::move(body));
    }

    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, &boxShape_);
    ci.m_startWorldTransform = BoxAt(n, 0);
    box_ = std::make_unique<btRigidBody>(ci);
    box_->setCollisionFlags(box_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    world_.addRigidBody(box_.get());
    box_->setActivationState(DISABLE_DEACTIVATION);
  }
  ~RawScene() {
    world_.removeRigidBody(box_.get());
    for (auto& c : cubes_)
      world_.removeRigidBody(c.get());
    for (auto& t : triggers_)
      world_.removeCollisionObject(t.get());
    world_.removeCollisionObject(&ground_);
  }
  void Step() {
    const btTransform at = BoxAt(n_, ++steps_);
    box_->setWorldTransform(at);
    world_.stepSimulation(kStep, 0, kStep);
    int overlaps = 0;
    for (const auto& t : triggers_)
      overlaps += t->getNumOverlappingObjects();
    benchmark::DoNotOptimize(overlaps);
    btVector3 origins[4];
    RayOrigins(at, origins);
    for (const btVector3& o : origins) {
      const btVector3 to = o - btVector3(0, kRayReach, 0);
      btCollisionWorld::ClosestRayResultCallback hit(o, to);
      world_.rayTest(o, to, hit);
      benchmark::DoNotOptimize(hit.hasHit());
    }
  }
  int Awake() const {
    int n = 0;
    for (const auto& c : cubes_)
      n += c->isActive();
    return n;
  }

 private:
  int n_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btGhostPairCallback ghostCallback_;
  btBoxShape groundShape_;
  btBoxShape cubeShape_;
  btBoxShape boxShape_;
  std::unique_ptr<btBoxShape> triggerShape_;
  btCollisionObject ground_;
  std::vector<std::unique_ptr<btGhostObject>> triggers_;
  std::vector<std::unique_ptr<btRigidBody>> cubes_;
  std::unique_ptr<btRigidBody> box_;
  int steps_ = 0;
};

template <class Scene>
double RunMs(Scene& scene) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (int i = 0; i < kSteps; ++i)
    scene.Step();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_KinematicSweep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double oursMs = 0, rawMs = 0;
  int oursAwake = 0, rawAwake = 0, oursParked = 0;
  long round = 0;
  for (auto _ : state) {
    auto ours = std::make_unique<EngineScene>(n);
    auto raw = std::make_unique<RawScene>(n);
    double o = 0, r = 0;
    if (round++ % 2 == 0) {
      o = RunMs(*ours);
      r = RunMs(*raw);
    } else {
      r = RunMs(*raw);
      o = RunMs(*ours);
    }
    state.SetIterationTime(o / 1000);
    oursMs += o;
    rawMs += r;
    oursAwake = ours->Awake();
    oursParked = ours->Parked();
    rawAwake = raw->Awake();
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["ratio"] = oursMs / rawMs;
  state.counters["engine_ms"] = oursMs / rounds;
  state.counters["raw_ms"] = rawMs / rounds;
  state.counters["engine_awake"] = oursAwake;
  state.counters["engine_parked"] = oursParked;
  state.counters["raw_awake"] = rawAwake;
}
BENCHMARK(BM_KinematicSweep)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
