#pragma once
// The platform's vibration behind engine::Haptics for a window run: in a browser
// navigator.vibrate (where the browser has it), natively the first SDL haptic device that can
// rumble. With none, pulses are only recorded, after one log line. While it lives it is the
// haptics output; make at most one at a time.
class HapticsOutput {
 public:
  HapticsOutput();
  ~HapticsOutput();
  HapticsOutput(const HapticsOutput&) = delete;
  HapticsOutput& operator=(const HapticsOutput&) = delete;
};
