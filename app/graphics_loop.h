#pragma once
#include <cstdint>
#include <memory>

#include "app/app_events.h"
#include "app/haptics_output.h"
#include "app/options.h"
#include "app/window_shown.h"

namespace engine {
class GraphicsContext;
class World;
}  // namespace engine
class FrameStatsRecorder;

/// A window (or an offscreen target) sized from the options; null after a log line when none
/// can be made. Make it before the World and let it outlive the World.
std::unique_ptr<engine::GraphicsContext> OpenContext(const AppOptions& options, bool offscreen);
/// Installs drawing (3D and UI) into the world; false after a log line on failure.
bool InstallGraphics(engine::World& world, engine::GraphicsContext& context,
                     const AppOptions& options);
/// The window loop one pass at a time, for a caller that cannot block (a browser's animation
/// frame). Make it after InstallGraphics; it must not outlive the world or the context.
class WindowLoop {
 public:
  WindowLoop(engine::World& world, engine::GraphicsContext& context, const AppOptions& options,
             FrameStatsRecorder* stats = nullptr, AppEvents::Hooks hooks = {});
  /// Feeds the waiting events, then steps and draws one frame unless the app is in the
  /// background. False once the run is over (see RunWindowLoop); nothing was stepped then.
  bool RunPass();
  /// Between going to the background and coming back: a pass steps nothing.
  bool InBackground() const { return events_.InBackground(); }
  /// Frames stepped so far.
  int frames() const { return frame_; }
  /// The display never showed the window: the run ended after an error line.
  bool WindowMissing() const { return windowMissing_; }

 private:
  void RefreshSizes();
  bool CheckShown();

  engine::World& world_;
  engine::GraphicsContext& context_;
  const AppOptions& options_;
  FrameStatsRecorder* stats_;
  AppEvents events_;
  HapticsOutput haptics_;
  uint64_t frequency_;
  uint64_t last_;
  bool running_ = true;
  int frame_ = 0;
  WindowShownCheck shown_;
  [[maybe_unused]] uint64_t start_;
  [[maybe_unused]] int passes_ = 0;
  bool windowMissing_ = false;
  int lastWindowWidth_ = -1, lastWindowHeight_ = -1, lastDisplay_ = -2;
};

/// Runs the world in the window until it closes (or `options.frames` frames), feeding mouse,
/// touch and keys, with the measured frame time; `stats`, when given, records every frame.
/// `hooks` answer the app's lifecycle (see AppEvents). Stops at a quit or a terminating app,
/// and after the frame in which the game called World::RequestQuit. False when the display
/// never showed the window (after an error line).
bool RunWindowLoop(engine::World& world, engine::GraphicsContext& context,
                   const AppOptions& options, FrameStatsRecorder* stats = nullptr,
                   AppEvents::Hooks hooks = {});
/// Draws the current state offscreen and writes it as a PNG; false after a log line.
bool WriteScreenshot(engine::World& world, const std::string& path);
