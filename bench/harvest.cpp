// Frame cost of harvesting: the vehicle (its real template) stands with N trees inside the
// shown cutter's reach, while 300 logs fall from high up and 200 lie at rest on the ground.
// BM_HarvestFrame/N times one whole World step (physics included); the harvesting share is the
// difference to N = 0, which has the same items and vehicle and nothing to cut (it also holds the
// physics cost of N more trigger volumes). BM_HarvestDamageStep/N times the agent's damage step
// alone (every hit, health notification, model swap, shake start and item check).
// BM_BreakerFrame/N stands N ruined walls (part breakers) in the hand's reach. Damageables get a
// health that lasts the run, so every frame damages all N. `allocs_per_frame` counts heap
// allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/storage/key_value_store.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part.h"
#include "game/harvest/damager_agent.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/vehicle/player_manager.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
  std::unique_ptr<World> world = std::make_unique<World>();
  DamagerAgent* agent = nullptr;
};

/// `trees` damageables of the kind `kind` ("tree" or "ruinedWall") in the reach of its tool.
std::unique_ptr<Scene> Build(int trees, const char* kind = "tree") {
  log::SetConsoleEnabled(false);
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  Random::InitState(7);
  auto s = std::make_unique<Scene>();
  World& w = *s->world;
  if (!GameLayers::Load(w)) return nullptr;

  GameObject* ground = w.CreateGameObject("Ground");
  ground->SetActive(false);
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  ground->SetActive(true);

  const GameObject* vehicleTemplate = Assets::LoadTemplate("templates/vehicle");
  const GameObject* treeTemplate = Assets::LoadTemplate(std::string("templates/harvest/") + kind);
  const GameObject* logTemplate = Assets::LoadTemplate("templates/items/log");
  if (!vehicleTemplate || !treeTemplate || !logTemplate) return nullptr;
  GameObject* vehicle = w.Instantiate(*vehicleTemplate);
  vehicle->transform().SetPosition({0, 1, 0});
  s->agent = vehicle->GetComponent<DamagerAgent>();

  // Trees crowded into the cutter's reach (about x −1.3…1.3, z 1.6…4.5 ahead of the vehicle).
  GameObject* forest = w.CreateGameObject("Forest");
  forest->SetActive(false);
  for (int i = 0; i < trees; ++i) {
    GameObject* tree = w.Instantiate(*treeTemplate, &forest->transform());
    tree->transform().SetPosition({Random::Range(-0.8f, 0.8f), 0, Random::Range(2.6f, 3.4f)});
    tree->GetComponent<Damageable>()->MaxHP = 1e9f;
    if (auto* part = tree->GetComponent<DamageablePart>()) part->hp_max = 1e9f;
  }
  forest->SetActive(true);

  const ResourceItem* log = logTemplate->GetComponent<ResourceItem>();
  for (int i = 0; i < 200; ++i)  // to rest on the ground, away from the vehicle
    log->Create(nullptr, {40.0f + static_cast<float>(i % 20), 0.5f, static_cast<float>(i / 20)});
  w.Run(240, kFrame);            // landed and asleep
  for (int i = 0; i < 300; ++i)  // high up: still falling when the timed frames end
    log->Create(nullptr, {-40.0f - static_cast<float>(i % 20), 400, static_cast<float>(i / 20)});
  w.Run(60, kFrame);  // launched; the trees are in reach and being cut
  return s;
}

void BM_HarvestFrame(benchmark::State& state) {
  const int trees = static_cast<int>(state.range(0));
  std::unique_ptr<Scene> s = Build(trees);
  if (!s || !s->agent) return state.SkipWithError("the templates did not load");
  if (static_cast<int>(s->agent->damageablesInRange.size()) != trees)
    return state.SkipWithError("not every tree is in reach");
  const int64_t before = bench::Allocations();
  for (auto _ : state)
    s->world->Step(kFrame);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["in_reach"] = static_cast<double>(s->agent->damageablesInRange.size());
}
BENCHMARK(BM_HarvestFrame)
    ->Arg(0)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

void BM_HarvestDamageStep(benchmark::State& state) {
  const int trees = static_cast<int>(state.range(0));
  std::unique_ptr<Scene> s = Build(trees);
  if (!s || !s->agent) return state.SkipWithError("the templates did not load");
  const int64_t before = bench::Allocations();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s->agent->OnDamage(kFrame);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    s->world->Step(kFrame);
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HarvestDamageStep)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Ruined walls instead of trees: part breakers write a log line on every hit.
void BM_BreakerFrame(benchmark::State& state) {
  const int walls = static_cast<int>(state.range(0));
  std::unique_ptr<Scene> s = Build(walls, "ruinedWall");
  if (!s || !s->agent) return state.SkipWithError("the templates did not load");
  if (static_cast<int>(s->agent->damageablesInRange.size()) != walls)
    return state.SkipWithError("not every wall is in reach");
  const int64_t before = bench::Allocations();
  for (auto _ : state)
    s->world->Step(kFrame);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BreakerFrame)->Arg(10)->Arg(40)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace
