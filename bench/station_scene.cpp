// BM_SceneCashPickupStep: the market's cash pickup in the playable scene, once warm, with
// everything a real pickup touches: the player's inventory stored after every change, the
// cash counter on the screen, the effects of each arriving item. The market is open (its
// stored unlock set), its cash pile holds a few hundred cash items at rest and the vehicle
// stands in the pickup (every site complete, as the market opens late in play). Each iteration is
// one frame of 0.1 s. Counters: allocs_per_step, the heap allocations of the measured frames
// divided by the items taken from the pile (steps); it should read 0.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "bench/support/playable_world.h"
#include "bench/support/step_allocations.h"

#include <memory>

#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/storage/key_value_store.h"
#include "game/items/resource_items_list.h"
#include "game/shell/stored_flags.h"
#include "game/stacking/stack_place.h"
#include "game/stations/cash_collect.h"
#include "game/stations/cash_producer_manager.h"
#include "game/vehicle/player_manager.h"

namespace {

constexpr int kCash = 400;  // more than the warm-up and the measured steps take

void BM_SceneCashPickupStep(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  // Every site complete, so the map is built up to the market, and the market open.
  bench::StoreSitesComplete();
  StoredFlags::SetBool("market_isCompleted", true);
  std::unique_ptr<engine::World> world = bench::LoadPlayableWorld();
  if (!world) return state.SkipWithError("the playable scene did not load");
  // The buildings' cash producers stop: no cash is made while the pickup is measured (making
  // items is not part of the pass).
  for (CashProducerManager* producer : world->FindObjectsOfType<CashProducerManager>())
    producer->SetEnabled(false);
  engine::GameObject* market = world->Find("Market");
  CashCollect* pickup = market ? market->GetComponentInChildren<CashCollect>() : nullptr;
  StackPlace* vehicle =
      PlayerManager::instance ? PlayerManager::instance->stackPlace.Get() : nullptr;
  const auto* catalogue = engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  if (!pickup || !pickup->stackPlace || !vehicle || !catalogue)
    return state.SkipWithError("no open market pickup, vehicle pile or item list");
  StackPlace* pile = pickup->stackPlace.Get();
  pile->ChangeCapacity(kCash);
  for (int i = 0; i < kCash; ++i) {
    ResourceItem* item = world->Instantiate(*catalogue->GetItemTemplate("cash"));
    pile->AddToStack(item);
  }
  world->Run(30, 0.1f);  // the items settle in their cells

  int steps = 0;
  pile->OnGetResourceEvent.Add([&steps](ResourceItem*) { ++steps; });
  pickup->EnterTrigger(vehicle->GetComponent<engine::Collider>());
  world->Run(60, 0.1f);  // warm: items in flight, the store's statements, the counter
  steps = 0;
  bench::MeasureStepAllocations(
      state, *world, 0.1f, steps, [&] { return pile->UsedCapacity() > 0; },
      "the cash ran out; fewer iterations");
  world.reset();
  engine::Store::SetCurrent(nullptr);
}
BENCHMARK(BM_SceneCashPickupStep)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
