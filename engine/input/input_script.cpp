/*
 * Turns script text into two lists ordered by frame, single commands and glides, and replays them
 * one frame at a time. Parse hands each line to a ScriptParser, which stamps new entries with the
 * running frame count and only then advances it, so both lists come out ordered without a sort.
 * Apply relies on that order to binary-search them and feeds the frame's glide step or commands
 * into the InputSystem. Parsing stops at the first bad line, and the caller's script is replaced
 * only when the whole text was accepted.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "engine/input/input_system.h"

namespace engine {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char may hold for non-ASCII bytes.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

// The words are views into `s`, not copies. Line() depends on this when it works out offsets from
// their pointers.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
      ++i;
    const size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
      ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Unlike Words(), this keeps empty pieces: "a;;b" gives "a", "" and "b", and an empty text gives
// one empty piece. Line() needs them to report empty commands, and Parse() to number blank lines
// correctly.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(separator, start);
    out.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

bool ParseFloat(std::string_view word, float& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  // Requiring `ptr == end` refuses trailing characters, as in "12px". The finite check refuses
  // "inf" and "nan", which from_chars accepts.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A whole number of at least 1. One too large for any count comes out as `tooLarge`.
bool ParseCount(std::string_view word, long long& out, long long tooLarge) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  // On overflow from_chars leaves `out` unchanged, so the replacement value is set by hand and the
  // caller's own limit check reports the error. A hugely negative number falls through and is
  // refused as a bad count.
  if (ec == std::errc::result_out_of_range && ptr == end && !word.starts_with('-')) {
    out = tooLarge;
    return true;
  }
  return ec == std::errc() && ptr == end && out >= 1;
}

}  // namespace

// Builds the command list line by line; every method returns false with `error` set.
class ScriptParser {
 public:
  using Kind = InputScript::Kind;

  // Commands are emitted at the current frame count before the count moves on, so in a line of N
  // frames they land in the first. A failure may leave commands of the bad line in `out_`, so the
  // parser must then be dropped, as Parse() does.
  bool Line(std::string_view text, std::string& error) {
    if (const size_t hash = text.find('#'); hash != std::string_view::npos)
      text = text.substr(0, hash);
    text = Trim(text);
    if (text.empty()) return true;

    long long lineFrames = 1;
    std::vector<std::string_view> words = Words(text);
    if (Lower(words[0]) == "frames") {
      if (words.size() < 2 || !ParseCount(words[1], lineFrames, kTooMany)) {
        error = "'frames' needs a whole number of at least 1";
        if (words.size() >= 2) error += fmt::format(", got '{0}'", words[1]);
        return false;
      }
      // words[1] points into `text`, so the pointer difference is its offset. In "frames 60 move
      // 640 460" it starts at 7 and is 2 long, so the rest begins at 9 and trims to "move 640
      // 460".
      const size_t restAt = static_cast<size_t>(words[1].data() - text.data()) + words[1].size();
      text = Trim(text.substr(restAt));
    }
    // A bare "frames 30" leaves nothing here and merely advances the frame count.
    if (!text.empty()) {
      const std::vector<std::string_view> commands = Split(text, ';');
      for (std::string_view command : commands) {
        command = Trim(command);
        // A trailing ';' ends up here too, because "up;" splits into "up" and an empty piece.
        if (command.empty()) {
          error = "empty command between ';'";
          return false;
        }
        const std::vector<std::string_view> args = Words(command);
        if (Lower(args[0]) == "glide") {
          // A glide brings its own frame count, which would clash with a repeat count or with
          // other commands in the frame. A leading "frames 1" still passes.
          if (commands.size() > 1 || lineFrames > 1) {
            error = "'glide' must stand alone on its line";
            return false;
          }
          // Glide() advances the frame count itself, so the advance at the end of this method must
          // be skipped.
          return Glide(args, error);
        }
        if (!Command(args, error)) return false;
      }
    }
    if (!Room(lineFrames, error)) return false;
    out_.frames_ += static_cast<int>(lineFrames);
    return true;
  }

  InputScript Take() { return std::move(out_); }

 private:
  // One past the limit, so Room() refuses it even while the script is still empty.
  static constexpr long long kTooMany = static_cast<long long>(InputScript::kMaxFrames) + 1;

  // Whether `count` more frames keep the script within its bound.
  bool Room(long long count, std::string& error) const {
    // `frames_` never exceeds kMaxFrames, so the subtraction cannot go negative. Passing this
    // check also guarantees that the callers' casts of the count to int lose nothing.
    if (count <= InputScript::kMaxFrames - out_.frames_) return true;
    error = fmt::format("the script would cover more than {0} frames", InputScript::kMaxFrames);
    return false;
  }

  void Emit(Kind kind, float x = 0, float y = 0, Key key = Key::Unknown) {
    out_.commands_.push_back({out_.frames_, kind, x, y, key});
  }

  // Whether the command has one of the allowed numbers of values.
  static bool Arity(const std::vector<std::string_view>& args,
                    std::initializer_list<size_t> allowed, std::string_view usage,
                    std::string& error) {
    // args[0] is the command's name, so it does not count as a value.
    const size_t n = args.size() - 1;
    if (std::find(allowed.begin(), allowed.end(), n) != allowed.end()) return true;
    error = fmt::format("'{0}' takes {1}", Lower(args[0]), usage);
    return false;
  }

  // Reads args[1] and args[2] unchecked, so Arity() must have accepted the command first. The
  // callers ensure this through the short-circuit of `||`.
  static bool Position(const std::vector<std::string_view>& args, float& x, float& y,
                       std::string& error) {
    for (size_t i = 1; i <= 2; ++i) {
      if (!ParseFloat(args[i], i == 1 ? x : y)) {
        error = fmt::format("'{0}' needs numbers, got '{1}'", Lower(args[0]), args[i]);
        return false;
      }
    }
    return true;
  }

  static bool KeyArg(const std::vector<std::string_view>& args, Key& key, std::string& error) {
    std::optional<Key> k = KeyFromName(args[1]);
    if (!k) {
      error = fmt::format("unknown key '{0}'", args[1]);
      return false;
    }
    key = *k;
    return true;
  }

  // Emits at most one command and leaves the frame count alone, since all commands of a line share
  // one frame. `args` must hold at least the name, which Line() ensures by refusing empty
  // commands.
  bool Command(const std::vector<std::string_view>& args, std::string& error) {
    const std::string name = Lower(args[0]);
    float x = 0, y = 0;
    Key key = Key::Unknown;
    if (name == "down" || name == "move") {
      if (!Arity(args, {2}, "X and Y", error) || !Position(args, x, y, error)) return false;
      Emit(name == "down" ? Kind::Down : Kind::Move, x, y);
      // Remembered as the starting point of a later glide.
      position_ = {x, y};
    } else if (name == "up") {
      if (!Arity(args, {0, 2}, "no values, or X and Y", error)) return false;
      if (args.size() == 1) {
        // Carries no coordinates: the release happens wherever the system's pointer is when the
        // script plays. `position_` therefore stays as it was.
        Emit(Kind::UpInPlace);
      } else {
        if (!Position(args, x, y, error)) return false;
        Emit(Kind::Up, x, y);
        position_ = {x, y};
      }
    } else if (name == "key" || name == "keydown" || name == "keyup") {
      if (!Arity(args, {1}, "a key name", error) || !KeyArg(args, key, error)) return false;
      Emit(name == "key" ? Kind::Key : name == "keydown" ? Kind::KeyDown : Kind::KeyUp, 0, 0, key);
    } else if (name == "ui") {
      if (!Arity(args, {1}, "on, off or auto", error)) return false;
      const std::string mode = Lower(args[1]);
      if (mode != "on" && mode != "off" && mode != "auto") {
        error = fmt::format("'ui' takes on, off or auto, got '{0}'", args[1]);
        return false;
      }
      Emit(mode == "on" ? Kind::UiOn : mode == "off" ? Kind::UiOff : Kind::UiAuto);
    } else if (name == "screen") {
      long long w = 0, h = 0;
      if (!Arity(args, {2}, "W and H", error)) return false;
      // An overflowing side is read as kMax + 1, so the range test below refuses it with the same
      // message as any other oversized value.
      constexpr long long kMax = InputScript::kMaxScreenSide;
      if (!ParseCount(args[1], w, kMax + 1) || !ParseCount(args[2], h, kMax + 1) || w > kMax ||
          h > kMax) {
        error = fmt::format("'screen' needs whole numbers from 1 to {0}, got '{1} {2}'", kMax,
                            args[1], args[2]);
        return false;
      }
      // Width and height share the float fields used for positions. Whole numbers up to 100000 are
      // exact in a float, so the cast back to int in Apply() restores them.
      Emit(Kind::Screen, static_cast<float>(w), static_cast<float>(h));
    } else if (name == "idle") {
      // Nothing is emitted; the frame itself is counted by Line().
      if (!Arity(args, {0}, "no values", error)) return false;
    } else if (name == "frames") {
      error = "'frames' may only start a line";
      return false;
    } else {
      error = fmt::format("unknown command '{0}'", args[0]);
      return false;
    }
    return true;
  }

  bool Glide(const std::vector<std::string_view>& args, std::string& error) {
    float x = 0, y = 0;
    long long steps = 0;
    if (!Arity(args, {3}, "X, Y and N", error) || !Position(args, x, y, error)) return false;
    if (!ParseCount(args[3], steps, kTooMany)) {
      error =
          fmt::format("'glide' needs a whole number of steps of at least 1, got '{0}'", args[3]);
      return false;
    }
    // Must come before the entry is stored and the count advanced, as it keeps both within the
    // bound and the int range.
    if (!Room(steps, error)) return false;
    // The start is fixed at parse time from the script's own last position, not from the system's
    // pointer. Without an earlier position in the script it is (0, 0).
    out_.glides_.push_back(
        {out_.frames_, static_cast<int>(steps), position_[0], position_[1], x, y});
    out_.frames_ += static_cast<int>(steps);
    position_ = {x, y};
    return true;
  }

  InputScript out_;
  std::array<float, 2> position_{0, 0};
};

bool InputScript::Parse(std::string_view text, InputScript& out, std::string& error) {
  ScriptParser parser;
  int lineNumber = 0;
  // Only '\n' separates lines. The '\r' of a Windows line ending stays on the line and is removed
  // by Trim() as white space.
  for (std::string_view line : Split(text, '\n')) {
    ++lineNumber;
    std::string reason;
    if (!parser.Line(line, reason)) {
      error = fmt::format("input script line {0}: {1}", lineNumber, reason);
      return false;
    }
  }
  // Reached only when every line was accepted, which keeps `out` untouched on failure.
  out = parser.Take();
  return true;
}

bool InputScript::LoadFile(const std::string& path, InputScript& out, std::string& error) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    error = fmt::format("input script: no such file '{0}'", path);
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = fmt::format("input script: '{0}' is a folder, not a script file", path);
    return false;
  }
  // Also catches a failed status query, whose type is neither not_found nor a regular file.
  if (!std::filesystem::is_regular_file(status)) {
    error = fmt::format("input script: '{0}' is not a regular file", path);
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > static_cast<std::uintmax_t>(kMaxFileBytes)) {
    error = fmt::format("input script: '{0}' is larger than {1} bytes", path, kMaxFileBytes);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = fmt::format("input script: cannot read '{0}'", path);
    return false;
  }
  std::stringstream text;
  // An empty file inserts no characters and sets the fail bit of `text`, but str() still gives an
  // empty string, which parses to a script of 0 frames.
  text << file.rdbuf();
  if (!Parse(text.str(), out, error)) {
    error = fmt::format("{0} ({1})", error, path);
    return false;
  }
  return true;
}

// Keeps no playback position: the result depends on `frameIndex` alone, and the caller does the
// counting.
void InputScript::Apply(int frameIndex, InputSystem& system) const {
  // The glide covering this frame, if any: the last one starting at or before it.
  auto glide = std::upper_bound(glides_.begin(), glides_.end(), frameIndex,
                                [](int frame, const Glide& g) { return frame < g.firstFrame; });
  // If the search returned begin(), no glide starts at or before this frame and there is no
  // previous entry to look at.
  if (glide != glides_.begin()) {
    const Glide& g = *std::prev(glide);
    const int step = frameIndex - g.firstFrame + 1;  // 1..steps inside the glide
    // The last glide may already be over. For one starting at frame 61 with 20 steps, frame 61 is
    // step 1, frame 80 is step 20, and frame 81 is step 21 and feeds nothing.
    if (step <= g.steps) {
      // In double: the distance between two finite floats may not fit a float.
      const double t = static_cast<double>(step) / g.steps;
      const auto lerp = [t](float a, float b) {
        return static_cast<float>(a + (static_cast<double>(b) - a) * t);
      };
      // Only moves the pointer, so a glide drags when the pointer is held and hovers when it is
      // not.
      system.FeedPointerMove(lerp(g.x0, g.x1), lerp(g.y0, g.y1));
    }
  }
  auto first = std::lower_bound(commands_.begin(), commands_.end(), frameIndex,
                                [](const Command& c, int frame) { return c.frame < frame; });
  // Commands of one frame run in script order, which matters: "down" followed by "up" gives a
  // press and a release in the same frame, while the reverse order leaves the pointer held.
  for (auto it = first; it != commands_.end() && it->frame == frameIndex; ++it) {
    switch (it->kind) {
      case Kind::Down:
        system.FeedPointer(true, it->x, it->y);
        break;
      case Kind::Move:
        system.FeedPointerMove(it->x, it->y);
        break;
      case Kind::Up:
        system.FeedPointer(false, it->x, it->y);
        break;
      case Kind::UpInPlace:
        system.FeedPointer(false);
        break;
      case Kind::Key:
        system.FeedKey(it->key);
        break;
      case Kind::KeyDown:
        system.FeedKeyDown(it->key);
        break;
      case Kind::KeyUp:
        system.FeedKeyUp(it->key);
        break;
      case Kind::UiOn:
        system.SetPointerOverUIOverride(true);
        break;
      case Kind::UiOff:
        system.SetPointerOverUIOverride(false);
        break;
      case Kind::UiAuto:
        system.SetPointerOverUIOverride(std::nullopt);
        break;
      case Kind::Screen:
        system.SetScreenSize(static_cast<int>(it->x), static_cast<int>(it->y));
        break;
    }
  }
}

}  // namespace engine
