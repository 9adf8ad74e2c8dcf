/*
 * Each frame is turned into script text by comparing the input system's state with what was kept
 * from the frame before. BeginFrame builds one line from the differences; a frame without any only
 * lengthens the idle run, which Flush writes out ahead of the next non-empty line so that frames
 * stay in order. Text adds the header and a still pending run without changing the recorder, so it
 * can be called at any point of a recording.
 */
#include "app/input_recorder.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

void AppendNumber(std::string& out, float v) {
  char buffer[32];
  // Nine significant digits bring every finite float back exactly, and the longest such text, like
  // -1.17549435e-38, fits the buffer easily.
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  out += buffer;
}

void AppendCommand(std::string& line, const char* command) {
  if (!line.empty()) line += "; ";
  line += command;
}

void AppendAt(std::string& line, const char* command, const engine::Vector3& p) {
  AppendCommand(line, command);
  line += ' ';
  AppendNumber(line, p.x);
  line += ' ';
  AppendNumber(line, p.y);
}

// The key of a KeyIndex slot.
engine::Key SlotKey(int slot) {
  // Slots below 128 are the key codes themselves; from 128 on they count scancodes, so slot 130
  // becomes the mask with 2.
  if (slot < 128) return static_cast<engine::Key>(slot);
  return static_cast<engine::Key>(engine::key_detail::kScancodeMask | (slot - 128));
}

}  // namespace

InputRecorder& InputRecorder::Install(engine::World& world) {
  if (InputRecorder* existing = world.GetSystem<InputRecorder>()) return *existing;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  return *world.AddSystem(std::make_unique<InputRecorder>(input));
}

InputRecorder* InputRecorder::Find(const engine::World& world) {
  return world.GetSystem<InputRecorder>();
}

void InputRecorder::Flush() {
  if (idleRun_ == 0) return;
  text_ += idleRun_ == 1 ? std::string("idle\n") : "frames " + std::to_string(idleRun_) + "\n";
  idleRun_ = 0;
}

void InputRecorder::BeginFrame() {
  const engine::InputState& s = input_.state();
  std::string line;
  if (input_.screenWidth() != width_ || input_.screenHeight() != height_) {
    width_ = input_.screenWidth();
    height_ = input_.screenHeight();
    line = "screen " + std::to_string(width_) + " " + std::to_string(height_);
  }
  const engine::Vector3& p = s.pointerPosition;
  const bool moved = !positionKnown_ || p.x != position_.x || p.y != position_.y;
  // Presses and releases in the order that leads from the last frame's state to this one's.
  bool held = held_;
  bool placed = false;
  auto press = [&] {
    AppendAt(line, "down", p);
    held = placed = true;
  };
  auto release = [&] {
    AppendCommand(line, "up");
    held = false;
  };
  // Down and up flags carry no order, so the held state before and after decides it: not held,
  // then down, up and held gives "down; up; down", while held, then up, down and not held gives
  // "up; down; up".
  if (!held) {
    if (s.pointerDown) {
      press();
      if (s.pointerUp) {
        release();
        if (s.pointerHeld) press();
      }
    }
  } else if (s.pointerUp) {
    release();
    if (s.pointerDown) {
      press();
      if (!s.pointerHeld) release();
    }
  }
  // A press already carries the position, so a separate move would be redundant.
  if (moved && !placed) AppendAt(line, "move", p);
  held_ = s.pointerHeld;
  position_ = p;
  positionKnown_ = true;

  for (int i = 0; i < engine::kKeySlots; ++i) {
    const bool down = s.keysDown.test(i), now = s.keysHeld.test(i), before = keysHeld_.test(i);
    if (!down && now == before) continue;
    const std::string name(engine::KeyName(SlotKey(i)));
    if (name == "Unknown") continue;  // a key that no script can name
    // A tap within one frame leaves no trace in the held bits; a key held before must be let go
    // first.
    if (down && !now) {
      if (before) AppendCommand(line, ("keyup " + name).c_str());
      AppendCommand(line, ("key " + name).c_str());
    } else if (now && (down || !before)) {
      AppendCommand(line, ("keydown " + name).c_str());
    } else if (!now && before) {
      AppendCommand(line, ("keyup " + name).c_str());
    }
  }
  keysHeld_ = s.keysHeld;

  ++frames_;
  if (line.empty()) {
    ++idleRun_;
    return;
  }
  Flush();
  text_ += line;
  text_ += '\n';
}

std::string InputRecorder::Text() const {
  std::string text = "# recorded game: " + std::to_string(frames_) + " frames of 1/60 s\n" + text_;
  if (idleRun_ > 0)
    text += idleRun_ == 1 ? std::string("idle\n") : "frames " + std::to_string(idleRun_) + "\n";
  return text;
}

bool InputRecorder::Save(const std::string& path, std::string& error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Text();
  // Closing flushes the buffer, so a late write failure, such as a full disk, shows in the
  // stream's state tested next.
  out.close();
  if (!out) {
    error = "cannot write the recorded input to '" + path + "'";
    return false;
  }
  return true;
}
