#pragma once
// The device's vibration: short pulses at the moments a phone game buzzes.
//
//   engine::Haptics::Pulse(25);   // milliseconds
//
// Every pulse is recorded (tests read the record) and handed to the platform's output, which
// the app sets for a window run: SDL haptics natively, navigator.vibrate in a browser. Without
// an output (headless runs, tests) a pulse is only recorded. Whether the player wants
// vibration is the game's switch; this layer buzzes whenever asked. Main thread only.
namespace engine::Haptics {

/// Plays one pulse on the platform output, if any. A duration ≤ 0 does nothing.
using Output = void (*)(int milliseconds);

/// Records a pulse of `milliseconds` and plays it on the output; ≤ 0 does nothing.
void Pulse(int milliseconds);
/// The platform output, or nullptr for none (record only).
void SetOutput(Output output);

/// Pulses since the last ClearRecord.
int PulseCount();
/// The duration of the last pulse since the last ClearRecord; 0 when none.
int LastPulseMilliseconds();
void ClearRecord();

}  // namespace engine::Haptics
