/*
 * Times one Euler-to-rotation-and-back conversion; DoNotOptimize keeps the compiler from dropping
 * the unused result.
 */
#include <benchmark/benchmark.h>

#include "engine/math/math.h"
#include "engine/math/random.h"

static void BM_EulerRoundTrip(benchmark::State& state) {
  engine::Vector3 e{10, 20, 30};
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::math::ToEuler(engine::math::Euler(e)));
  }
}
BENCHMARK(BM_EulerRoundTrip);
