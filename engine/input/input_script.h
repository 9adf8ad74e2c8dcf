#pragma once
// Scripted input for tests and the headless runner: a text, one line per frame.
//
//   # drive ahead, then turn right and let go
//   screen 1280 720
//   down 640 360
//   frames 60 move 640 460   # this line stands for 60 frames; the move is in the first
//   glide 740 360 20         # 20 frames, moving in equal steps to (740, 360)
//   up; key F1               # two commands in one frame
//   frames 30                # 30 frames in which nothing new happens
//
// Lines: '#' starts a comment (anywhere on a line); blank lines are skipped and take no frame.
// Every other line is one frame (or N with a leading `frames N`) and holds commands separated by
// ';', applied in order before that frame's input is read. The pointer keeps its state between
// lines.
//   down X Y       press the pointer at pixel (X, Y); y counts up from the bottom edge
//   move X Y       move the pointer (held or not)
//   up [X Y]       release the pointer, at its last position or at (X, Y)
//   glide X Y N    move from the script's last position to (X, Y) in N equal steps, one
//                  per frame (alone on its line)
//   key NAME       tap a key: pressed in this frame, not held (names as KeyFromName)
//   keydown NAME   press and hold a key;  keyup NAME  release it
//   ui on|off|auto the pointer is over a UI widget / over none / ask the UI layer again
//   screen W H     the screen size in pixels
//   idle           nothing happens (a line that only takes a frame)
// Commands and key names are case-insensitive. Numbers are decimal; N, W and H are whole
// numbers of at least 1, W and H at most kMaxScreenSide.
//
// Bounds: a script covers at most kMaxFrames frames (a `frames` or `glide` count that goes past
// it is refused with its line); a glide is kept as one entry, so memory follows the text's
// length, not the frame count. Files must be regular files of at most kMaxFileBytes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"

namespace engine {

class InputSystem;

class InputScript {
 public:
  /// Most frames one script may cover.
  static constexpr int kMaxFrames = 10'000'000;
  /// Largest screen width or height in pixels.
  static constexpr int kMaxScreenSide = 100'000;
  /// Largest script file read.
  static constexpr long long kMaxFileBytes = 64ll << 20;

  /// Parses `text`. On failure returns false, leaves `out` untouched and sets `error` to
  /// "input script line N: <reason>".
  static bool Parse(std::string_view text, InputScript& out, std::string& error);
  /// Reads and parses a script file; errors name the file. A folder, a device, a missing or a
  /// too large file is refused.
  static bool LoadFile(const std::string& path, InputScript& out, std::string& error);

  /// Feeds the commands of frame `frameIndex` (0-based) into `system`. Frames outside the
  /// script feed nothing. Call before the World steps that frame.
  void Apply(int frameIndex, InputSystem& system) const;

  /// Number of frames the script covers.
  int frameCount() const { return frames_; }

 private:
  enum class Kind { Down, Move, Up, UpInPlace, Key, KeyDown, KeyUp, UiOn, UiOff, UiAuto, Screen };
  struct Command {
    int frame;
    Kind kind;
    float x = 0, y = 0;  // position, or screen size
    Key key = Key::Unknown;
  };
  friend class ScriptParser;

  // A straight move over `steps` frames from `firstFrame` on, reaching (x1, y1) at its end.
  struct Glide {
    int firstFrame;
    int steps;
    float x0, y0, x1, y1;
  };

  std::vector<Command> commands_;  // by frame, in order
  std::vector<Glide> glides_;      // by frame, never overlapping (a glide is alone on its line)
  int frames_ = 0;
};

}  // namespace engine
