// Cost of the pile's bookkeeping: every add and every take by kind re-places all slots, so one
// operation is linear in the item count. Taking the bottom kind is the worst case (the search
// runs the whole pile and every slot moves). `allocs_per_op` checks that a warm pile allocates
// nothing.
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
#include "game/lib/stacking/stackable.h"
#include "game/stacking/stack_place.h"

namespace {

/// A vehicle-like pile (3 × 3 cells per layer) and `count` items of distinct kinds, so that
/// the bottom item is the only one of its kind.
struct Bench {
  explicit Bench(int count) {
    engine::log::SetConsoleEnabled(false);
    pile = world->CreateGameObject("pile")->AddComponent<StackPlace>();
    pile->rows = 3;
    pile->cols = 3;
    pile->cellsSpace = {0.05f, 0.02f, 0.05f};
    pile->maxCapacity = count;
    for (int i = 0; i < count; ++i) {
      engine::GameObject* go = world->CreateGameObject("item");
      go->AddComponent<Korvale::Stacking::Stackable>();
      items.push_back(go->AddComponent<ResourceItem>());
      items.back()->resourceName = "kind" + std::to_string(i);
    }
  }
  void FillThenTakeFromBottom() {
    for (ResourceItem* item : items)
      pile->AddToStack(item);
    for (ResourceItem* item : items)
      benchmark::DoNotOptimize(pile->GetFromStack(item));
  }

  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  StackPlace* pile = nullptr;
  std::vector<ResourceItem*> items;
};

void ReportPerOp(benchmark::State& state, int64_t opsPerIteration, int64_t allocations) {
  const double ops = static_cast<double>(opsPerIteration) * static_cast<double>(state.iterations());
  state.counters["per_op"] = benchmark::Counter(
      static_cast<double>(opsPerIteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_op"] = static_cast<double>(allocations) / ops;
}

// Adds N items one by one, then takes them all from the bottom: 2N operations at sizes 0..N.
void BM_FillThenTakeFromBottom(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bench bench(n);
  bench.FillThenTakeFromBottom();  // warm-up: the slot pool reaches N
  const int64_t before = bench::Allocations();
  for (auto _ : state)
    bench.FillThenTakeFromBottom();
  ReportPerOp(state, 2 * n, bench::Allocations() - before);
}
BENCHMARK(BM_FillThenTakeFromBottom)->Arg(10)->Arg(50)->Arg(100)->Arg(200);

// A full pile of N: take the bottom item by its kind and add it back on top (2 operations,
// each at size N).
void BM_TakeBottomAddTopAtSize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bench bench(n);
  for (ResourceItem* item : bench.items)
    bench.pile->AddToStack(item);
  const int64_t before = bench::Allocations();
  for (auto _ : state) {
    ResourceItem* bottom = bench.pile->stackedItems.front().Get();
    bench.pile->AddToStack(bench.pile->GetFromStack(bottom));
  }
  ReportPerOp(state, 2, bench::Allocations() - before);
}
BENCHMARK(BM_TakeBottomAddTopAtSize)->Arg(10)->Arg(50)->Arg(100)->Arg(200);

}  // namespace
