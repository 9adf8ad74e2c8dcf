#pragma once
// Command line of the game.
//   brickhaul [play] [--headless] [--frames N] [--input FILE] [--seed N] [--save FILE]
//             [--screenshot FILE] [--scene NAME] [--size WxH] [--stats] [--stats-json FILE]
//             [--gles | --gl] [--render-scale S] [--dpi N] [--dev] [--autopilot]
//             [--seconds N] [--record FILE]
//   brickhaul validate [--assets DIR]
//   brickhaul drive --input FILE [--frames N]      (the driving fixture, prints the path)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/graphics_context.h"

/// The desktop window's size when --size does not name one: a phone's portrait shape.
inline constexpr int kWindowWidth = 720, kWindowHeight = 1280;

struct AppOptions {
  std::string command = "play";
  bool headless = false;
  int frames = -1;  // -1: until the window closes (headless: a default run length)
  std::string inputFile;
  std::optional<uint64_t> seed;
  std::string savePath;
  std::string screenshot;
  std::string scene;
  std::string assetRoot;
  /// Pixels. Screenshots and headless runs default to 1280x720; a desktop window without
  /// --size opens in portrait (kWindowWidth x kWindowHeight, fitted to the screen).
  int width = 1280, height = 720;
  bool sizeGiven = false;
  /// Frame statistics printed at exit, and written as JSON when the path is set.
  bool stats = false;
  /// Draw through OpenGL ES 3.0 (--gles) or desktop OpenGL 3.3 (--gl); the build picks the default.
  engine::GraphicsApi api = engine::kDefaultGraphicsApi;
  /// Share of the screen's size the 3D view is drawn at (0.25..1); 0 picks one for the screen.
  float renderScale = 0;
  /// Screen density in pixels per inch; 0 asks the display (a window) or takes 96.
  float dpi = 0;
  std::string statsJson;
  /// Developer mode: the scenes' developer tools and the developer overlay.
  bool dev = false;
  /// The autopilot plays (a developer tool); headless it prints its progress and a summary.
  bool autopilot = false;
  /// Where what the player did is written as an input script; frames then take 1/60 s each.
  std::string recordFile;
};

/// Parses argv; on a bad command line returns nullopt and fills `error` (main then prints it
/// with the usage and exits with 2). Refused: unknown commands and options, a flag without its
/// value or with an empty one, numbers out of range (--frames 0..10^7), an --input that is not a
/// regular file, an --assets that is not a folder, a --save that is a folder, a --record that is
/// the --input script (by any path or link), an output file (--record, --stats-json,
/// --screenshot) whose folder is missing or that cannot be written. --seconds N is --frames 60N.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
