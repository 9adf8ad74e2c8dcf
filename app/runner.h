#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_events.h"
#include "app/frame_stats.h"
#include "app/options.h"

namespace engine {
class GraphicsContext;
class InputScript;
class World;
}  // namespace engine
class Autopilot;
class InputRecorder;

/// The game: windowed where a display exists (unless --headless), otherwise headless.
int RunGame(const AppOptions& options);
/// The driving fixture, headless: feeds the input script and prints the vehicle's path.
int RunDrive(const AppOptions& options);

// The steps of RunGame, for a platform whose frame loop the page drives (app/web_main.cpp).

/// The save file, the analytics file beside it, the random seed and the cache folder.
void SetUpServices(const AppOptions& options);
/// Loads the --input script (when given); false after a log line.
bool LoadScript(const AppOptions& options, engine::InputScript& script);
/// The asset folder: --assets, else the first of the places DefaultAssetRoot looks in; nullopt
/// after a line naming them all.
std::optional<std::filesystem::path> FindAssets(const AppOptions& options);
/// The scene --scene names must be a scene file under the asset root; false after a log line.
bool CheckScene(const std::filesystem::path& assets, const std::string& scene);
/// What the app does when a phone sends it to the background and back, or runs low on memory.
AppEvents::Hooks LifecycleHooks();

/// What StartWorld adds for the options: frame statistics, the autopilot, the recorder.
struct RunParts {
  std::unique_ptr<FrameStatsRecorder> stats;
  Autopilot* pilot = nullptr;
  InputRecorder* recorder = nullptr;
};
/// Installs the World's systems (drawing into `context` when given) on the assets at `assets`
/// and opens the first scene; false after a log line. A `screenshot` run draws its last frame
/// only, unless statistics are asked for.
bool StartWorld(engine::World& world, engine::GraphicsContext* context,
                const engine::InputScript& script, const std::filesystem::path& assets,
                bool screenshot, const AppOptions& options, RunParts& parts);
/// After the last frame: the quit line, the autopilot's summary, the recording and the
/// statistics. The exit code: `rc`, or 1 when one of them cannot be written.
int FinishWorld(engine::World& world, const RunParts& parts, const AppOptions& options, int rc);
/// The end of every run, a failed start included: tells the components that the app quits,
/// checkpoints the save and lets the UI's GL objects go (before the context closes).
void StopWorld(engine::World& world);
