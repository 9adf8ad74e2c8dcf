#pragma once
// The wall clock in Unix seconds, for what outlives a run (how long the game was closed).
// Game time never reads it. A test process fixes it, so stored values that hold the time are
// the same from one run to the next.
#include <cstdint>
#include <functional>

namespace engine::wall_clock {

/// Seconds since the Unix epoch: the system clock, or the clock set with SetSource.
int64_t Now();
/// Replaces the clock for the whole process; an empty function restores the system clock.
void SetSource(std::function<int64_t()> source);

}  // namespace engine::wall_clock
