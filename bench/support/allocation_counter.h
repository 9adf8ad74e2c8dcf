#pragma once
// Heap allocations of the whole process, for benchmarks that report allocations per step: the
// benchmark programs replace the global operator new with a counting one (allocation_counter.cpp).
//
//   const int64_t before = bench::Allocations();
//   ... the measured work ...
//   state.counters["allocs"] = bench::Allocations() - before;
#include <cstdint>

namespace bench {

/// Allocations through operator new since the program started.
int64_t Allocations();

}  // namespace bench
