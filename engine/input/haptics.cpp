/*
 * Counts vibration pulses and forwards them to a replaceable output, through one process-wide
 * state created on first use.
 */
#include "engine/input/haptics.h"

namespace engine::Haptics {
namespace {
struct State {
  Output output = nullptr;
  int count = 0;
  int lastMilliseconds = 0;
};

State& Current() {
  static State state;
  return state;
}
}  // namespace

void Pulse(int milliseconds) {
  if (milliseconds <= 0) return;
  State& state = Current();
  ++state.count;
  state.lastMilliseconds = milliseconds;
  // Called after the record is updated, so an output that reads it sees this pulse.
  if (state.output) state.output(milliseconds);
}

void SetOutput(Output output) {
  Current().output = output;
}

int PulseCount() {
  return Current().count;
}

int LastPulseMilliseconds() {
  return Current().lastMilliseconds;
}

void ClearRecord() {
  State& state = Current();
  // The output stays set; only the record restarts.
  state.count = 0;
  state.lastMilliseconds = 0;
}

}  // namespace engine::Haptics
