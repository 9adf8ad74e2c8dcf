#pragma once
// Allocations per transfer step of a scene benchmark: steps the world once per benchmark
// iteration while `hasWork()` holds (a pile still has items to hand over), and sets the
// counters "steps" (the transfers the caller's listener counted in `steps`) and
// "allocs_per_step". Running out of work ends the run with an error that says so.
//
//   int steps = 0;
//   pile->OnGetResourceEvent.Add([&steps](ResourceItem*) { ++steps; });
//   ... start the transfer and warm up, then steps = 0 ...
//   bench::MeasureStepAllocations(state, *world, 0.1f, steps, [&] { return pile->UsedCapacity() >
//   0; },
//                                 "the pile ran out; fewer iterations");
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "engine/core/world.h"

namespace bench {

template <class HasWork>
void MeasureStepAllocations(benchmark::State& state, engine::World& world, float frameSeconds,
                            const int& steps, HasWork hasWork, const char* ranOut) {
  const int64_t before = Allocations();
  for (auto _ : state) {
    if (!hasWork()) {
      state.SkipWithError(ranOut);
      break;
    }
    world.Step(frameSeconds);
  }
  const int64_t during = Allocations() - before;
  state.counters["steps"] = steps;
  state.counters["allocs_per_step"] = steps ? static_cast<double>(during) / steps : 0.0;
}

}  // namespace bench
