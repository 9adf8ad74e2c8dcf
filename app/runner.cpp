#include "app/runner.h"

#include <SDL.h>

#include "app/app_events.h"
#include "app/autopilot/autopilot.h"
#include "app/frame_stats.h"
#include "app/graphics_loop.h"
#include "app/headless_loop.h"
#include "app/input_recorder.h"
#include "app/stop_signals.h"
#include "app/ui_overlay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/assets/asset_paths.h"
#include "engine/assets/asset_store.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/render/font_cache.h"
#include "engine/render/graphics_context.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "game/devtools/developer_mode.h"
#include "game/devtools/drive_fixture.h"
#include "game/items/game_layers.h"

namespace {

// The folder name of the save, analytics and cache files, and the log's name.
constexpr const char* kAppFolder = "brickhaul";
constexpr int kHeadlessFrames = 600;

// The platform's own folder for the app's files (a phone's app storage), from SDL.
std::filesystem::path PlatformFolder() {
  char* path = SDL_GetPrefPath("", kAppFolder);
  if (path == nullptr) return {};
  std::filesystem::path folder(path);
  SDL_free(path);
  return folder;
}

// Where rebuildable files (baked fonts) are kept between runs: $XDG_CACHE_HOME/brickhaul, else
// ~/.cache/brickhaul, else a cache folder in the platform's app folder.
std::filesystem::path CacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / kAppFolder;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / kAppFolder;
  const std::filesystem::path platform = PlatformFolder();
  return platform.empty() ? platform : platform / "cache";
}

// The font atlases the build baked: "fonts" beside the executable in a build tree, in
// share/brickhaul beside bin/ when installed; empty when neither is there.
std::filesystem::path ShippedFontFolder() {
  const std::filesystem::path exe = engine::ExecutableFolder();
  if (exe.empty()) return {};
  std::error_code ec;
  for (const std::filesystem::path& folder :
       {exe / "fonts", exe / ".." / "share" / kAppFolder / "fonts"}) {
    if (std::filesystem::is_directory(folder, ec)) return folder.lexically_normal();
  }
  return {};
}

}  // namespace

void SetUpServices(const AppOptions& o) {
  engine::log::SetName(kAppFolder);
  std::filesystem::path save = o.savePath.empty()
                                   ? engine::KeyValueStore::DefaultPath(kAppFolder, PlatformFolder)
                                   : std::filesystem::path(o.savePath);
  engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(save));
  // Analytics go beside the save file, wherever it is.
  engine::Analytics::SetCurrent(engine::Analytics::ToFile(save.parent_path() / "analytics.jsonl"));
  engine::Random::InitState(o.seed ? *o.seed : std::random_device{}());
  engine::font_cache::SetDirectory(CacheFolder());
  engine::font_cache::SetShippedDirectory(ShippedFontFolder());
  DeveloperMode::SetEnabled(o.dev);
}

namespace {

// Closes the save store when a run ends, on every way out, so that its count of failed writes
// is reported while the log still stands.
struct CloseStoreAtExit {
  ~CloseStoreAtExit() { engine::Store::SetCurrent(nullptr); }
};

}  // namespace

std::optional<std::filesystem::path> FindAssets(const AppOptions& o) {
  if (!o.assetRoot.empty()) return std::filesystem::path(o.assetRoot);
  std::string looked;
  std::optional<std::filesystem::path> root = engine::FindAssetRoot(&looked);
  if (!root)
    engine::log::Error(
        "brickhaul: no asset folder found (looked in {0}); set BH_ASSETS or "
        "give --assets DIR",
        looked);
  return root;
}

bool CheckScene(const std::filesystem::path& assets, const std::string& scene) {
  if (scene.empty()) return true;
  std::string error;
  std::error_code ec;
  if (!engine::CheckContentPath(scene, error)) {
    engine::log::Error("brickhaul: --scene: {0}", error);
    return false;
  }
  const std::filesystem::path file = assets / "scenes" / (scene + ".json");
  if (!std::filesystem::is_regular_file(file, ec)) {
    engine::log::Error("brickhaul: --scene: no scene '{0}' ({1} not found)", scene, file.string());
    return false;
  }
  return true;
}

bool LoadScript(const AppOptions& o, engine::InputScript& script) {
  if (o.inputFile.empty()) return true;
  std::string error;
  if (!engine::InputScript::LoadFile(o.inputFile, script, error)) {
    engine::log::Error("input: {0}", error);
    return false;
  }
  return true;
}

AppEvents::Hooks LifecycleHooks() {
  return {
      .saveNow = [] { engine::Store::Current().Checkpoint(); },
      .pauseSound =
          [](bool paused) {
            if (engine::AudioDevice* device = engine::AudioDevice::Current())
              device->SetPaused(paused);
          },
      .dropCaches = [] { engine::AudioClips::Clear(); },
  };
}

namespace {

// Prints the run's frame statistics and writes them as JSON when `jsonPath` is set.
bool ReportStats(const FrameStatsRecorder& stats, const std::string& jsonPath) {
  const FrameStatsReport report = stats.Report();
  std::fputs(FrameStatsRecorder::Format(report).c_str(), stdout);
  if (jsonPath.empty()) return true;
  std::ofstream out(jsonPath, std::ios::binary | std::ios::trunc);
  out << FrameStatsRecorder::ToJson(report);
  out.close();  // a full disk shows in the flush
  if (!out) {
    engine::log::Error("brickhaul: cannot write the statistics to {0}", jsonPath);
    return false;
  }
  return true;
}

}  // namespace

bool StartWorld(engine::World& world, engine::GraphicsContext* context,
                const engine::InputScript& script, const std::filesystem::path& assets,
                bool screenshot, const AppOptions& o, RunParts& parts) {
  engine::AssetStore::Of(world).SetRoot(assets);
  engine::AudioClips::SetRoot(engine::AssetStore::Of(world).root().string());
  engine::AudioSystem::Install(world);
  if (!GameLayers::Load(world)) return false;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  input.SetScreenSize(o.width, o.height);
  input.SetScreenDpi(o.dpi);
  InstallUi(world);
  if (context && !InstallGraphics(world, *context, o)) return false;
  if (!o.inputFile.empty()) input.PlayScript(script);

  const std::string scene = o.scene.empty() ? "startup" : o.scene;
  if (engine::LoadResult r = engine::SceneManager::Of(world).LoadNow(scene); !r.ok) {
    engine::log::Error("brickhaul: cannot open the scene {0}: {1}", scene, r.error);
    return false;
  }

  // Both read the frame's latched input, so they come after the input and UI systems.
  parts.recorder = o.recordFile.empty() ? nullptr : &InputRecorder::Install(world);
  parts.pilot = nullptr;
  if (o.autopilot) {
    parts.pilot = &Autopilot::Install(world);
    parts.pilot->onProgress = [](const std::string& line) {
      std::puts(line.c_str());
      std::fflush(stdout);
    };
  }

  // A screenshot keeps the last frame only, so the frames before it are not drawn, unless
  // their figures are asked for.
  if (screenshot && !o.stats) engine::RenderSystem::Find(world)->SetDrawingFrames(false);
  if (o.stats) parts.stats = std::make_unique<FrameStatsRecorder>(world, context != nullptr);
  return true;
}

int FinishWorld(engine::World& world, const RunParts& parts, const AppOptions& o, int rc) {
  if (world.quitRequested())
    engine::log::Info("brickhaul: the game asked to quit after frame {0}", world.time().frameCount);
  if (parts.pilot) std::puts(parts.pilot->SummaryLine().c_str());
  if (parts.recorder) {
    std::string error;
    if (!parts.recorder->Save(o.recordFile, error)) {
      engine::log::Error("brickhaul: {0}", error);
      rc = 1;
    }
  }
  if (parts.stats && !ReportStats(*parts.stats, o.statsJson) && rc == 0) rc = 1;
  return rc;
}

void StopWorld(engine::World& world) {
  // Every way out, a failed start included, tells the components that the app quits.
  world.SendApplicationQuit();
  // The save file alone then holds the whole progress, even if the process dies on the way out.
  engine::Store::Current().Checkpoint();
  ReleaseUiGraphics(world);
}

namespace {

// Sets the World up, opens the first scene and runs it; the exit code.
int PlayWorld(engine::World& world, engine::GraphicsContext* context, bool screenshot,
              const engine::InputScript& script, const std::filesystem::path& assets,
              const AppOptions& o) {
  RunParts parts;
  if (!StartWorld(world, context, script, assets, screenshot, o, parts)) return 1;
  FrameStatsRecorder* stats = parts.stats.get();
  Autopilot* pilot = parts.pilot;
  int rc = 0;
  if (context && !screenshot) {
    if (!RunWindowLoop(world, *context, o, stats, LifecycleHooks())) rc = 1;
  } else {
    const int frames = o.frames < 0 ? kHeadlessFrames : o.frames;
    // The autopilot's run ends with the level, once it has reported the last order.
    auto levelDone = [&](int) {
      if (!pilot || screenshot || !pilot->LevelDone()) return false;
      std::puts("autopilot: level complete");
      return true;
    };
    if (const int signal = StepFrames(world, frames, stats, levelDone); signal != 0) {
      // Stopped from outside: the run ends as usual, without the picture of a frame it never
      // reached.
      engine::log::Info("brickhaul: stopped by signal {0} after frame {1}", signal,
                        world.time().frameCount);
      rc = StopSignals::ExitCode(signal);
    } else if (screenshot && !WriteScreenshot(world, o.screenshot)) {
      rc = 1;
    }
  }
  return FinishWorld(world, parts, o, rc);
}

}  // namespace

int RunDrive(const AppOptions& o) {
  engine::InputScript script;
  if (!LoadScript(o, script)) return 2;  // refused input, like a bad command line
  SetUpServices(o);
  const CloseStoreAtExit closeStore;
  engine::World world;
  DriveFixture fixture = BuildDriveFixture(world);
  const int frames = o.frames < 0 ? 300 : o.frames;
  std::vector<engine::Vector3> path = DriveWithScript(world, script, frames, kHeadlessFrame);
  world.SendApplicationQuit();
  for (size_t i = 0; i < path.size(); i += 10)
    std::printf("frame %zu: %s\n", i + 1, engine::math::ToString(path[i]).c_str());
  if (!path.empty())
    std::printf("frame %zu: %s\n", path.size(), engine::math::ToString(path.back()).c_str());
  return 0;
}

int RunGame(const AppOptions& o) {
  // Everything the options name is checked before the save is opened, so a refused run leaves
  // the player's save and analytics untouched.
  engine::InputScript script;
  if (!LoadScript(o, script)) return 2;  // refused input, like a bad command line
  const std::optional<std::filesystem::path> assets = FindAssets(o);
  if (!assets) return 1;
  if (!CheckScene(*assets, o.scene)) return 2;
  SetUpServices(o);
  const CloseStoreAtExit closeStore;

  // The graphics context outlives the World, whose render system holds GL objects.
  const bool screenshot = !o.screenshot.empty();
  std::unique_ptr<engine::GraphicsContext> context;
  if (screenshot) {
    context = OpenContext(o, true);
    if (!context) return 1;
  } else if (!o.headless && engine::GraphicsContext::HasDisplay()) {
    // A display that refuses the window is an error, not a run nobody sees.
    context = OpenContext(o, false);
    if (!context) return 1;
  }
  if (!context && !o.headless) engine::log::Info("brickhaul: no display found, running headless");

  // Sound: the system's device in a window (silent when none opens). Headless and screenshot
  // runs play silently with no mixing thread, unless ALSOFT_DRIVERS picks an OpenAL back end
  // (e.g. "wave" to record the run), which the null output honours.
  const engine::AudioOutput offWindow =
      std::getenv("ALSOFT_DRIVERS") ? engine::AudioOutput::Null : engine::AudioOutput::None;
  engine::AudioDevice audio(
      {.output = context && !screenshot ? engine::AudioOutput::Default : offWindow});

  int rc = 0;
  {
    engine::World world;
    rc = PlayWorld(world, context.get(), screenshot, script, *assets, o);
    StopWorld(world);
  }
  engine::AudioClips::Clear();
  return rc;
}
