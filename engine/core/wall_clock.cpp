/*
 * Now asks a replaceable process-wide clock first and falls back to the system clock, cut to whole
 * seconds, while the stored function is empty.
 */
#include "engine/core/wall_clock.h"

#include <chrono>
#include <utility>

namespace engine::wall_clock {
namespace {

std::function<int64_t()>& Source() {
  static std::function<int64_t()> source;
  return source;
}

}  // namespace

int64_t Now() {
  if (const auto& source = Source()) return source();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void SetSource(std::function<int64_t()> source) {
  Source() = std::move(source);
}

}  // namespace engine::wall_clock
