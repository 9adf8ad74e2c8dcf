// BM_OrderSnapshotWrite: cost of storing an order's progress after a delivery step:
// OrderManager::OnResourceRecieved on a five-part order, writing the snapshot to a file-backed
// store (WAL, synchronous=NORMAL). Every step lowers one missing count, so each write changes the
// stored text. Besides the mean, the run reports the 99th percentile of single steps (p99_us) as a
// counter; the automatic checkpoint every 1000 commits lands in that tail.
// BM_PlayableStartWithSites: the start of the playable scene from a fresh save and from a save
// with every building site complete (the map rebuilt along the unlock chain).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/items/game_layers.h"
#include "game/orders/order_manager.h"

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
    if (allComplete)
      for (const char* key : {"workshop", "house", "kiln", "shop", "townHall"}) {
        engine::Store::SetInt(std::string(key) + "_isCompleted", 1);
        engine::Store::SetInt(std::string(key) + "_level", 2);
      }
    state.ResumeTiming();
    auto world = std::make_unique<engine::World>();
    if (!GameLayers::Load(*world)) return state.SkipWithError("no layer asset");
    engine::InputSystem::Install(*world).SetScreenSize(1280, 720);
    if (!engine::SceneManager::Of(*world).LoadNow("playable").ok)
      return state.SkipWithError("the playable scene did not load");
    world->Step(1.0f / 60.0f);
    state.PauseTiming();
    world.reset();
    engine::Store::SetCurrent(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlayableStartWithSites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
