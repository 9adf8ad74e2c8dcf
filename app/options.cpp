/*
 * Turns the command line into an AppOptions in one pass from left to right, then tests the named
 * paths against the disk. Syntax and ranges are checked as each option is read, and the first
 * problem ends parsing with nullopt and a message in `error`. Paths wait until the pass is over,
 * because one rule compares two options that may come in either order. When two options set the
 * same field, the later one wins.
 */
#include "app/options.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/input/input_script.h"

namespace {

constexpr long long kMaxFrames = engine::InputScript::kMaxFrames;

// Accepts a string only if the number uses all of it: "12" passes, while "12x", " 12", "+12" and
// an empty string fail, as does a value too large for long long.
bool ToInt(const std::string& s, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// An output file is written at the end of a run, so what keeps it from being written is found
// before the run: its folder must exist and be writable, and so must the file when it exists.
bool CheckWritable(const std::string& flag, const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  // With an error_code a failed lookup does not throw; it reads as the path not being there.
  std::error_code ec;
  if (fs::exists(path, ec)) {
    if (fs::is_directory(path, ec)) {
      error = flag + ": '" + path + "' is a folder, not a file";
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
      error = flag + ": cannot write '" + path + "': " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // A bare file name has an empty parent path, so the current folder is tested instead: "run.txt"
  // gives "." and "out/run.txt" gives "out".
  const fs::path parent = fs::path(path).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  if (!fs::is_directory(folder, ec)) {
    error = flag + ": cannot write '" + path + "': no such folder '" + folder + "'";
    return false;
  }
  // Creating a file takes both write and search permission on its folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = flag + ": cannot write '" + path + "' in '" + folder + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

// The files the command line names: the input script must be a regular file, the asset root a
// folder; the save file may be missing (it is created, with its folders) but not a folder; the
// output files must be writable and the recording must not be the script being played.
bool CheckPaths(const AppOptions& o, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!o.inputFile.empty()) {
    // This lookup follows links, so a link to a regular file is accepted as a script.
    const fs::file_status s = fs::status(o.inputFile, ec);
    if (!fs::exists(s)) {
      error = "--input: no such file '" + o.inputFile + "'";
      return false;
    }
    if (!fs::is_regular_file(s)) {
      error = "--input: '" + o.inputFile + "' is " +
              (fs::is_directory(s) ? "a folder" : "not a regular file") + ", not a script file";
      return false;
    }
  }
  if (!o.assetRoot.empty() && !fs::is_directory(o.assetRoot, ec)) {
    error = "--assets: no such folder '" + o.assetRoot + "'";
    return false;
  }
  if (!o.recordFile.empty() && fs::is_directory(o.recordFile, ec)) {
    error = "--record: '" + o.recordFile + "' is a folder, not a script file";
    return false;
  }
  // Another path or a link to the script being played would overwrite it at the end.
  if (!o.recordFile.empty() && !o.inputFile.empty() &&
      fs::equivalent(o.inputFile, o.recordFile, ec)) {
    error = "--record: '" + o.recordFile + "' is the --input script '" + o.inputFile +
            "'; recording would overwrite it";
    return false;
  }
  for (const auto& [flag, path] :
       {std::pair{"--record", &o.recordFile}, std::pair{"--stats-json", &o.statsJson},
        std::pair{"--screenshot", &o.screenshot}}) {
    if (!path->empty() && !CheckWritable(flag, *path, error)) return false;
  }
  if (!o.savePath.empty() && fs::is_directory(o.savePath, ec)) {
    error = "--save: '" + o.savePath + "' is a folder, not a save file";
    return false;
  }
  return true;
}

}  // namespace

std::string UsageText() {
  return "usage: brickhaul [play] [--headless] [--frames N] [--input FILE] [--seed N]\n"
         "                 [--save FILE] [--screenshot FILE] [--scene NAME] [--size WxH]\n"
         "                 [--stats] [--stats-json FILE] [--gles | --gl]\n"
         "                 [--render-scale S] [--dpi N] [--dev] [--autopilot]\n"
         "                 [--seconds N] [--record FILE]\n"
         "       brickhaul validate [--assets DIR]\n"
         "       brickhaul drive [--input FILE] [--frames N]\n";
}

std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  size_t i = 0;
  // A command can only come first; without one, o.command keeps its initial value. A later word
  // without dashes is refused as an unknown option.
  if (i < args.size() && !args[i].starts_with("--")) o.command = args[i++];
  if (o.command != "play" && o.command != "validate" && o.command != "drive") {
    error = "unknown command '" + o.command + "'";
    return std::nullopt;
  }
  // Moves `i` onto the option's value, so the loop's own increment then lands on the next option.
  // The value is taken as it stands, even with leading dashes: `--save --dev` names a save file
  // "--dev". Null means the arguments ran out, with `error` already set.
  auto value = [&](const std::string& flag) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    long long n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--gles" || a == "--gl") {
      o.api = a == "--gles" ? engine::GraphicsApi::Es30 : engine::GraphicsApi::Gl33;
    } else if (a == "--frames") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      if (!ToInt(*v, n) || n < 0 || n > kMaxFrames) {
        error = "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames) +
                ", got '" + *v + "'";
        return std::nullopt;
      }
      o.frames = static_cast<int>(n);
    } else if (a == "--seed") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      // Read through a signed type, so the largest seed that can be given is 2^63 - 1.
      if (!ToInt(*v, n) || n < 0) {
        error = "--seed needs a non-negative whole number, got '" + *v + "'";
        return std::nullopt;
      }
      o.seed = static_cast<uint64_t>(n);
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--seconds") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      // Divides the limit instead of multiplying the value, so a huge number of seconds cannot
      // overflow before it is tested.
      if (!ToInt(*v, n) || n < 0 || n > kMaxFrames / 60) {
        error = "--seconds needs a whole number of seconds from 0 to " +
                std::to_string(kMaxFrames / 60) + ", got '" + *v + "'";
        return std::nullopt;
      }
      // Stored as frames at 60 per second: `--seconds 10` equals `--frames 600`.
      o.frames = static_cast<int>(n) * 60;
    } else if (a == "--render-scale") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      char* end = nullptr;
      const float scale = std::strtof(v->c_str(), &end);
      // The end pointer refuses trailing text such as "0.5x". The range is a negated test so that
      // NaN, which fails both comparisons, is refused too. An empty value converts to 0 and fails
      // the range.
      if (end != v->c_str() + v->size() || !(scale >= 0.25f && scale <= 1.0f)) {
        error = "--render-scale needs a number from 0.25 to 1, got '" + *v + "'";
        return std::nullopt;
      }
      o.renderScale = scale;
    } else if (a == "--dpi") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      if (!ToInt(*v, n) || n < 50 || n > 1000) {
        error = "--dpi needs a screen density from 50 to 1000 pixels per inch, got '" + *v + "'";
        return std::nullopt;
      }
      o.dpi = static_cast<float>(n);
    } else if (a == "--size") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      size_t x = v->find('x');
      long long w = 0, h = 0;
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
      // "720x2" is not a whole number. The test for npos must come first, since the substr calls
      // rely on a found position.
      if (x == std::string::npos || !ToInt(v->substr(0, x), w) || !ToInt(v->substr(x + 1), h) ||
          w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT, got '" + *v + "'";
        return std::nullopt;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.sizeGiven = true;
    } else if (a == "--input" || a == "--save" || a == "--screenshot" || a == "--scene" ||
               a == "--assets" || a == "--stats-json" || a == "--record") {
      const std::string* v = value(a);
      if (!v) return std::nullopt;
      // CheckPaths takes an empty string to mean that the option was not given, so an empty value
      // would be silently ignored there.
      if (v->empty()) {
        error = a + " needs a non-empty value";
        return std::nullopt;
      }
      if (a == "--input") o.inputFile = *v;
      if (a == "--save") o.savePath = *v;
      if (a == "--screenshot") o.screenshot = *v;
      if (a == "--scene") o.scene = *v;
      if (a == "--assets") o.assetRoot = *v;
      if (a == "--record") o.recordFile = *v;
      // Asking for the JSON file also turns stats on, without needing `--stats`.
      if (a == "--stats-json") {
        o.statsJson = *v;
        o.stats = true;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (!CheckPaths(o, error)) return std::nullopt;
  return o;
}
