/*
 * Replaces the global operator new and delete so that heap allocations can be counted: the single
 * and array forms share one counting malloc wrapper, and the deletes share one free, which leaves
 * the total alone.
 */
#include "bench/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_allocations{0};

// Out of line, so the compiler never pairs a visible new with free.
[[gnu::noinline]] void* CountedAlloc(std::size_t size) {
  // Relaxed order is enough: the counter publishes no other data.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would read as failure.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept {
  std::free(p);
}

}  // namespace

int64_t bench::Allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
  return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
