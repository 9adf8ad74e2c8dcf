// BM_OrderSnapshotWrite: cost of storing an order's progress after a delivery step:
// OrderManager::OnResourceRecieved on a five-part order, writing the snapshot to a file-backed
// store (WAL, synchronous=NORMAL). Every step lowers one missing count, so each write changes the
// stored text. Besides the mean, the run reports the 99th percentile of single steps (p99_us) as a
// counter; the automatic checkpoint every 1000 commits lands in that tail.
// BM_PlayableStartWithSites: the start of the playable scene from a fresh save and from a save
// with every building site complete (the map rebuilt along the unlock chain).
// BM_DeliveryStepAllocations: heap allocations of a warm delivery pass (see there).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench/support/allocation_counter.h"
#include "bench/support/playable_world.h"
#include "bench/support/step_allocations.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_items_list.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_place.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

namespace {

class TempSave {
 public:
  TempSave() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bh-bench-orders-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(dir_ / "save.db"));
  }
  ~TempSave() {
    engine::Store::SetCurrent(nullptr);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};

void BM_OrderSnapshotWrite(benchmark::State& state) {
  TempSave save;
  if (engine::Store::Current().IsInMemory()) state.SkipWithError("no file store");
  engine::World world;
  OrderInfo order;
  const ResourceItemNameEnum kinds[] = {ResourceItemNameEnum::brick, ResourceItemNameEnum::stone,
                                        ResourceItemNameEnum::log, ResourceItemNameEnum::woodPlank,
                                        ResourceItemNameEnum::cash};
  for (ResourceItemNameEnum kind : kinds) {
    OrderInfoPart part;
    part.resourceType = kind;
    part.resourceCount_default = 1000000;
    part.currentResourceCount = 1000000;
    order.orderList.push_back(part);
  }
  engine::GameObject* site = world.CreateGameObject("TownHall");
  engine::GameObject* go = world.CreateGameObject("OrderManager", &site->transform());
  go->SetActive(false);
  auto* manager = go->AddComponent<OrderManager>();
  manager->orderInfoList.emplace_back(&order);
  manager->saveKey = "townHall";
  go->SetActive(true);

  std::vector<double> stepsUs;
  stepsUs.reserve(1 << 20);
  size_t part = 0;
  for (auto _ : state) {
    OrderInfo* current = manager->CurrentOrderInfo();
    --current->orderList[part].currentResourceCount;
    part = (part + 1) % current->orderList.size();
    const auto begin = std::chrono::steady_clock::now();
    manager->OnResourceRecieved(current);
    const auto end = std::chrono::steady_clock::now();
    if (stepsUs.size() < stepsUs.capacity())
      stepsUs.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
  }
  if (!stepsUs.empty()) {
    std::sort(stepsUs.begin(), stepsUs.end());
    state.counters["p99_us"] = stepsUs[std::min(stepsUs.size() - 1, stepsUs.size() * 99 / 100)];
    state.counters["max_us"] = stepsUs.back();
  }
}
BENCHMARK(BM_OrderSnapshotWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The start of the playable scene headless: a new World, its layers, the scene load and the
// first frame, in which every site restores its order and completion and the unlock chain is
// rebuilt. Arg 0: a fresh save; arg 1: a save holding every site complete.
void BM_PlayableStartWithSites(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  const bool allComplete = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    if (allComplete) bench::StoreSitesComplete();
    state.ResumeTiming();
    std::unique_ptr<engine::World> world = bench::LoadPlayableWorld(1);
    if (!world) return state.SkipWithError("the playable scene did not load");
    state.PauseTiming();
    world.reset();
    engine::Store::SetCurrent(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlayableStartWithSites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A delivery pass at the workshop of the playable scene, once warm: the vehicle holds 400 logs
// and stands in the order place, whose order (set with AddNewOrder) asks for far more. Each
// iteration is one frame of 0.1 s, so every frame takes a step (the delay curve is at most
// 0.25 s). Counters: allocs_per_step, the heap allocations of all frames that took a step
// (taking the item, the store write, the panel redraw, the flights of the items in the air),
// divided by the steps (it should read 0); idle_allocs_per_frame, the same frame with the
// vehicle outside.
void BM_DeliveryStepAllocations(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  std::unique_ptr<engine::World> world = bench::LoadPlayableWorld();
  if (!world) return state.SkipWithError("the playable scene did not load");
  engine::GameObject* construction = world->Find("WorkshopSite");
  OrderPlace* place = construction ? construction->GetComponentInChildren<OrderPlace>() : nullptr;
  StackPlace* pile = PlayerManager::instance ? PlayerManager::instance->stackPlace.Get() : nullptr;
  const auto* catalogue = engine::Assets::Load<ResourceItemsList>("data/resourceItemsList");
  if (!place || !pile || !catalogue) return state.SkipWithError("no workshop place or pile");
  OrderInfo bigOrder;
  OrderInfoPart logs;
  logs.resourceType = ResourceItemNameEnum::log;
  logs.resourceCount_default = logs.currentResourceCount = 1000000;
  bigOrder.orderList.push_back(logs);
  place->orderManager->AddNewOrder(&bigOrder);
  constexpr int kLoad = 400;
  pile->ChangeCapacity(kLoad);
  for (int i = 0; i < kLoad; ++i) {
    ResourceItem* item = world->Instantiate(*catalogue->GetItemTemplate("log"));
    pile->AddToStack(item);
  }
  world->Run(10, 0.1f);  // idle frames with the load on board
  int64_t idle = 0;
  const int64_t idleBefore = bench::Allocations();
  world->Run(20, 0.1f);
  idle = bench::Allocations() - idleBefore;

  int steps = 0;
  place->orderManager->OnResourceRecieveEvent.Add([&steps] { ++steps; });
  auto* collider = pile->GetComponent<engine::Collider>();
  place->EnterTrigger(collider);
  world->Run(40, 0.1f);  // warm: items in flight, the store's statements, the panel
  steps = 0;
  bench::MeasureStepAllocations(
      state, *world, 0.1f, steps, [&] { return pile->UsedCapacity() > 0; },
      "the load ran out; fewer iterations");
  state.counters["idle_allocs_per_frame"] = static_cast<double>(idle) / 20.0;
  world.reset();
  engine::Store::SetCurrent(nullptr);
}
BENCHMARK(BM_DeliveryStepAllocations)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
