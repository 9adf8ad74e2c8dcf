#pragma once
// InputRecorder: writes what the player did, frame by frame, as an input script (the format of
// engine/input/input_script.h), so that `--input FILE` plays the same game again.
//
//   InputRecorder& recorder = InputRecorder::Install(world);   // after the InputSystem
//   ... world.Step(1.0f / 60) ...
//   recorder.Save("game.txt", error);
//
// It reads the input system's latched state in its BeginFrame (it must be installed after the
// InputSystem) and writes one line per frame: the screen size when it changes, the pointer's
// presses, releases and moves, and the keys' taps, presses and releases. Runs of frames in
// which nothing changed are folded into one `frames N` line. The first line, a comment, says
// how many frames the recording covers. Positions are written with as
// many digits as a float needs, so the replay feeds exactly the same numbers.
//
// A replay is the same game only with the same frame times and seed: the app steps a recorded
// game at 1/60 s per frame, as the headless runner does.
#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"

class InputRecorder : public engine::WorldSystem {
 public:
  static InputRecorder& Install(engine::World& world);
  static InputRecorder* Find(const engine::World& world);

  explicit InputRecorder(engine::InputSystem& input) : input_(input) {}

  void BeginFrame() override;

  /// The script so far.
  std::string Text() const;
  /// Writes the script to `path`; false with `error` set when it cannot be written.
  bool Save(const std::string& path, std::string& error) const;
  int frameCount() const { return frames_; }

 private:
  void Flush();

  engine::InputSystem& input_;
  std::string text_;
  int frames_ = 0;
  int idleRun_ = 0;
  bool held_ = false;
  engine::Vector3 position_{0, 0, 0};
  bool positionKnown_ = false;
  int width_ = 0, height_ = 0;
  std::bitset<engine::kKeySlots> keysHeld_;
};
