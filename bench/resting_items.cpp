// Headless frame cost of the playable scene while the vehicle drives in a circle, with 0, 300
// or 600 resource items lying asleep on the meadow north of the start (dropped there through
// the catalogue, as harvests drop them, and left to settle before timing):
//   BM_DrivingFrame/N   one World::Step of 1/60 s (game code, physics sync, Bullet, triggers)
//                       with the drag turning round, so the vehicle drives in circles
//   BM_RawBulletStep/N/S  stepSimulation on the same scene's Bullet world alone: the same
//                       bodies, shapes and pair filter, asleep by Bullet's own rules (the
//                       parked bodies are given back to Bullet, which puts them to sleep again
//                       before timing), none of our sync, parking, trigger reports or game code
//                       (the vehicle stands still here; its kinematic body is moved only by the
//                       sync). S=0: Bullet's own step, which integrates sleeping bodies too
//                       and walks every collision object in its island pass; S=1: with our
//                       skip of sleepers and our island pass over the non-static bodies.
// Counters: items (made), asleep (items whose body sleeps when timing starts; asleep_after: when
// it ends, so the vehicle drove past them, not through them), parked (items out of Bullet's
// dynamics when timing starts), and for the
// frame the real-time factor (1/60 s over the time per frame) and speed_mps, the vehicle's
// average speed over the timed frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/vehicle/player_manager.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 900;  // launched items land, their pickup delay ends, they sleep
constexpr int kScreenW = 1280, kScreenH = 720;

struct Scene {
  std::unique_ptr<World> world;
  InputSystem* input = nullptr;
  int items = 0;
  int asleep = 0;
  int parked = 0;
  int steered = 0;
};

void Steer(Scene& s);

int CountAsleep(World& world, bool parkedOnly = false) {
  int n = 0;
  for (ResourceItem* item : world.FindObjectsOfType<ResourceItem>()) {
    const Rigidbody* rb = item->GetComponent<Rigidbody>();
    if (rb && rb->state && !rb->state->body->isActive() && (!parkedOnly || rb->state->parked()))
      ++n;
  }
  return n;
}

std::unique_ptr<Scene> Build(int items) {
  log::SetConsoleEnabled(std::getenv("BH_BENCH_LOG") != nullptr);
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  auto s = std::make_unique<Scene>();
  s->world = std::make_unique<World>();
  if (!GameLayers::Load(*s->world)) return nullptr;
  s->input = &InputSystem::Install(*s->world);
  s->input->SetScreenSize(kScreenW, kScreenH);
  UISystem::Install(*s->world);
  if (!SceneManager::Of(*s->world).LoadNow("playable").ok) return nullptr;
  // Tap the start screen away, as the player does.
  s->world->Run(2, kFrame);
  s->input->FeedPointer(true, kScreenW / 2.0f, kScreenH / 2.0f);
  s->world->Step(kFrame);
  s->input->FeedPointer(false);
  s->world->Run(30, kFrame);

  const auto* catalogue = Assets::Load<ResourceItemsList>("data/resourceItemsList");
  if (!catalogue) return nullptr;
  // A 25-wide grid, 1 m apart, north of the start and clear of the vehicle's circle.
  for (int i = 0; i < items; ++i) {
    const auto kind = static_cast<ResourceItemNameEnum>(i % 4);
    const ResourceItem* original = catalogue->GetItemTemplate(kind);
    if (!original) return nullptr;
    const Vector3 at{(i % 25) - 12.0f, 4.0f, 18.0f + (i / 25)};
    if (!original->Create(nullptr, at)) return nullptr;
    if (i % 50 == 49) s->world->Step(kFrame);  // in bursts, as drops come
  }
  s->world->Run(kSettleFrames, kFrame);
  s->items = items;
  s->asleep = CountAsleep(*s->world);
  s->parked = CountAsleep(*s->world, true);
  s->input->FeedPointer(true, kScreenW / 2.0f, kScreenH / 2.0f);
  s->world->Step(kFrame);
  for (int i = 0; i < 60; ++i)
    Steer(*s);
  return s;
}

// Holds the drag 150 px from where it went down, turning it a full circle every 4 s, so that
// the vehicle drives round in circles near the start.
void Steer(Scene& s) {
  constexpr float kTurn = 2 * 3.14159265f / 240;
  const float a = kTurn * static_cast<float>(s.steered++ % 240);
  s.input->FeedPointerMove(kScreenW / 2.0f + 150 * std::cos(a),
                           kScreenH / 2.0f + 150 * std::sin(a));
  s.world->Step(kFrame);
}

void BM_DrivingFrame(benchmark::State& state) {
  std::unique_ptr<Scene> s = Build(static_cast<int>(state.range(0)));
  if (!s) return state.SkipWithError("the scene did not load");
  const PlayerManager* player = PlayerManager::instance.Get();
  if (!player) return state.SkipWithError("no player");
  const Transform& vehicle = player->transform();
  Vector3 last = vehicle.position();
  double path = 0;
  for (auto _ : state) {
    Steer(*s);
    const Vector3 now = vehicle.position();
    path += math::Distance(now, last);
    last = now;
  }
  // Metres driven per simulated second: shows that the vehicle did drive.
  state.counters["speed_mps"] = path / (kFrame * static_cast<double>(state.iterations()));
  state.counters["asleep_after"] = CountAsleep(*s->world);
  state.counters["items"] = s->items;
  state.counters["asleep"] = s->asleep;
  state.counters["parked"] = s->parked;
  state.counters["realtime_x"] = benchmark::Counter(
      kFrame * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrivingFrame)->Arg(0)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_RawBulletStep(benchmark::State& state) {
  std::unique_ptr<Scene> s = Build(static_cast<int>(state.range(0)));
  if (!s) return state.SkipWithError("the scene did not load");
  PhysicsSystem& physics = PhysicsSystem::Of(*s->world);
  auto& bullet = static_cast<DynamicsWorld&>(physics.bulletWorld());
  bullet.skipSleepingPrediction = bullet.bodiesOnlyIslands = state.range(1) != 0;
  for (ResourceItem* item : s->world->FindObjectsOfType<ResourceItem>())
    if (Rigidbody* rb = item->GetComponent<Rigidbody>(); rb && rb->state)
      physics.Unpark(*rb->state);
  for (int i = 0; i < kSettleFrames; ++i)
    bullet.stepSimulation(kFrame, 0, kFrame);
  s->asleep = CountAsleep(*s->world);
  for (auto _ : state)
    bullet.stepSimulation(kFrame, 0, kFrame);
  state.counters["items"] = s->items;
  state.counters["asleep"] = s->asleep;
  state.counters["objects"] = bullet.getNumCollisionObjects();
  state.counters["pairs"] = bullet.getPairCache()->getNumOverlappingPairs();
}
BENCHMARK(BM_RawBulletStep)->ArgsProduct({{0, 300, 600}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
