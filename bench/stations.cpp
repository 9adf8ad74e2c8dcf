// One step of each station's transfer pass, as one frame in which exactly one item moves: the
// intake (vehicle → input pile), the outlet (output pile → vehicle), the market (vehicle → drop
// point) and the cash pickup (cash pile → vehicle, counted into the inventory on arrival).
// `allocs_per_step` counts every operator new during the measured frames once the piles' slot
// pools are warm; it should read 0. Flights end within one frame at the intake, the outlet and
// the pickup; at the market they last longer than the run, so no cash item is made while it is
// measured (making items is not part of the pass). The piles hold a few hundred items so that
// a run has enough steps; every add and take re-places a pile's slots, so the time per step
// grows with that size (bench_stacking) and reads far above a real 10-item load.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/lib/stacking/stackable.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/stations/cash_collect.h"
#include "game/stations/factory_input.h"
#include "game/stations/factory_manager.h"
#include "game/stations/factory_output.h"
#include "game/stations/sell_market.h"

namespace {

using Korvale::Stacking::StackTransform;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kItems = 300;  // more than a run's measured steps plus the warm-up
constexpr int kWarmUp = 50;  // steps before counting
constexpr int kMeasured = 200;

struct Rig {
  Rig() {
    engine::log::SetConsoleEnabled(false);
    engine::GameObject* v = world->CreateGameObject("Vehicle");
    vehicle = v->AddComponent<StackPlace>();
    vehicle->rows = vehicle->cols = 2;
    vehicle->maxCapacity = kItems;
    vehicleCollider = v->AddComponent<engine::BoxCollider>();
    vehiclePoint = v->AddComponent<StackTransform>();
  }

  /// A code-made item template; `flight` is its collect flight time.
  ResourceItem* Template(const std::string& kind, float flight) {
    engine::GameObject* root = world->CreateTemplate(kind);
    auto* item = root->AddComponent<ResourceItem>();
    item->resourceName = kind;
    auto* collect = root->AddComponent<ResourceStat_Collect>();
    auto* mover = root->AddComponent<SplashObjectMovemenet>();
    auto* marker = root->AddComponent<Korvale::Stacking::Stackable>();
    item->resourceStat_Collect = collect;
    item->splashObjectMovemenet = mover;
    collect->stackable = marker;
    collect->collectTime = flight;
    return item;
  }

  StackPlace* Pile(const std::string& name, int capacity) {
    auto* pile = world->CreateGameObject(name)->AddComponent<StackPlace>();
    pile->rows = pile->cols = 3;
    pile->maxCapacity = capacity;
    return pile;
  }

  /// `count` copies of `kind` stacked in `pile`, at rest in their slots.
  void Stock(StackPlace& pile, const ResourceItem& kind, int count) {
    for (int i = 0; i < count; ++i) {
      ResourceItem* item = world->Instantiate(kind);
      pile.AddToStack(item);
      item->SetInitialState(item->resourceStat_Collect);
    }
    world->Run(3, 1.0f);
  }

  /// Fills `pile` to `count` once and empties it again, so that its slots (and their child
  /// lists) exist before the measured steps: a warm pile.
  void Warm(StackPlace& pile, const ResourceItem& kind, int count) {
    Stock(pile, kind, count);
    while (ResourceItem* item = pile.GetLastItem())
      world->DestroyImmediate(&item->gameObject());
  }

  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  StackPlace* vehicle = nullptr;
  engine::BoxCollider* vehicleCollider = nullptr;
  StackTransform* vehiclePoint = nullptr;
};

/// Warm-up steps, then the measured frames; one step per frame.
void Measure(benchmark::State& state, Rig& rig) {
  rig.world->Run(kWarmUp, kDt);
  int64_t allocations = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const int64_t before = bench::Allocations();
    rig.world->Step(kDt);
    allocations += bench::Allocations() - before;
    ++steps;
  }
  state.counters["allocs_per_step"] =
      static_cast<double>(allocations) / static_cast<double>(steps ? steps : 1);
}

/// A factory whose line is busy for the whole run: its first item is on the line and the next
/// take waits longer than the run, so the intake and the outlet move items on their own while
/// production runs (as in play, where the line works while the vehicle unloads).
FactoryManager* BusyFactory(Rig& rig, StackPlace* input, StackPlace* output, ResourceItem* in,
                            ResourceItem* out) {
  engine::GameObject* go = rig.world->CreateGameObject("Factory");
  go->SetActive(false);
  auto* factory = go->AddComponent<FactoryManager>();
  factory->stackPlace_input = input;
  factory->stackPlace_output = output;
  factory->takeResourceDelay = 1e6f;
  factory->delayToProduce = 1e6f;
  factory->resourceItem_input = in;
  factory->resourceItem_output = out;
  factory->lineTransfrom_start = rig.world->CreateGameObject("A")->AddComponent<StackTransform>();
  factory->lineTransfrom_end = rig.world->CreateGameObject("B")->AddComponent<StackTransform>();
  go->SetActive(true);
  return factory;
}

void BM_RestingFrame(benchmark::State& state) {
  Rig rig;
  rig.Stock(*rig.vehicle, *rig.Template("log", 0.001f), kItems);
  Measure(state, rig);
}
BENCHMARK(BM_RestingFrame)->Iterations(kMeasured);

void BM_IntakeStep(benchmark::State& state) {
  Rig rig;
  ResourceItem* log = rig.Template("log", 0.001f);
  StackPlace* input = rig.Pile("Input", kItems);
  StackPlace* output = rig.Pile("Output", 10);
  FactoryManager* factory = BusyFactory(rig, input, output, log, rig.Template("woodPlank", 0.001f));
  rig.Warm(*input, *log, kItems);
  rig.Stock(*rig.vehicle, *log, kItems);
  engine::GameObject* volume = rig.world->CreateGameObject("Intake");
  volume->SetActive(false);
  auto* intake = volume->AddComponent<FactoryInput>();
  intake->factoryManager = factory;
  intake->stackPlace = input;
  volume->SetActive(true);
  intake->OnTriggerEnter(*rig.vehicleCollider);
  Measure(state, rig);
}
BENCHMARK(BM_IntakeStep)->Iterations(kMeasured);

void BM_OutletStep(benchmark::State& state) {
  Rig rig;
  ResourceItem* plank = rig.Template("woodPlank", 0.001f);
  StackPlace* input = rig.Pile("Input", 10);
  StackPlace* output = rig.Pile("Output", kItems);
  FactoryManager* factory = BusyFactory(rig, input, output, rig.Template("log", 0.001f), plank);
  rig.Warm(*rig.vehicle, *plank, kItems);
  rig.Stock(*output, *plank, kItems);
  rig.Stock(*input, *rig.Template("log", 0.001f), 1);  // starts the line, which then waits
  engine::GameObject* volume = rig.world->CreateGameObject("Outlet");
  volume->SetActive(false);
  auto* outlet = volume->AddComponent<FactoryOutput>();
  outlet->factoryManager = factory;
  outlet->stackPlace = output;
  volume->SetActive(true);
  outlet->OnTriggerEnter(*rig.vehicleCollider);
  Measure(state, rig);
}
BENCHMARK(BM_OutletStep)->Iterations(kMeasured);

void BM_MarketStep(benchmark::State& state) {
  Rig rig;
  ResourceItem* log = rig.Template("log", 1e6f);
  rig.Stock(*rig.vehicle, *log, kItems);
  engine::GameObject* go = rig.world->CreateGameObject("Market");
  go->SetActive(false);
  auto* market = go->AddComponent<SellMarket>();
  market->deployTransform = rig.world->CreateGameObject("Drop")->AddComponent<StackTransform>();
  market->resourceItem_cash = rig.Template("cash", 0.001f);
  market->cashStackPlace = rig.Pile("CashPile", 40);
  market->cashDropPoint = &market->deployTransform->transform();
  market->inputTriggerHelper =
      rig.world->CreateGameObject("Counter")->AddComponent<TriggerHelper>();
  go->SetActive(true);
  market->EnterTrigger(rig.vehicleCollider);
  Measure(state, rig);
}
BENCHMARK(BM_MarketStep)->Iterations(kMeasured);

void BM_CashPickupStep(benchmark::State& state) {
  Rig rig;
  ResourceItem* cash = rig.Template("cash", 0.001f);
  StackPlace* pile = rig.Pile("CashPile", kItems);
  rig.Stock(*pile, *cash, kItems);
  auto* inventory = rig.world->CreateGameObject("Player")->AddComponent<ResourceInventory>();
  engine::GameObject* go = rig.world->CreateGameObject("Pickup");
  go->SetActive(false);
  auto* pickup = go->AddComponent<CashCollect>();
  pickup->triggerHelper = go->AddComponent<TriggerHelper>();
  pickup->stackPlace = pile;
  pickup->resourceItem = cash;
  pickup->resourceInventory = inventory;
  go->SetActive(true);
  rig.world->Step(kDt);  // its Start subscribes it
  pickup->EnterTrigger(rig.vehicleCollider);
  Measure(state, rig);
  benchmark::DoNotOptimize(inventory->GetItemAmount("cash"));
}
BENCHMARK(BM_CashPickupStep)->Iterations(kMeasured);

}  // namespace
