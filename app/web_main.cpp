// Brickhaul in a browser: main() sets the game up as RunGame does, then hands the frame loop to
// the page, one pass of the window loop per animation frame; the run lives on the heap, since
// main() returns while the game plays. The page's side is web/platform.js.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/graphics_loop.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/web_state.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/log/log.h"
#include "engine/render/graphics_context.h"
#include "engine/storage/key_value_store.h"

namespace {

struct WebRun {
  AppOptions options;
  engine::InputScript script;
  // Declared in the order they are made: the World goes first, the context last.
  std::unique_ptr<engine::GraphicsContext> context;
  std::unique_ptr<engine::AudioDevice> audio;
  std::unique_ptr<engine::World> world;
  RunParts parts;
  std::unique_ptr<WindowLoop> loop;
};

WebRun* g_run = nullptr;

// The save's changes go to the browser's storage after every pass that made some.
void PersistSave() {
  EM_ASM({ Module['brickhaulPlatform'].persist(); });
}

void Finish(int rc) {
  emscripten_cancel_main_loop();
  WebRun* run = g_run;
  g_run = nullptr;
  web_state::SetRun(nullptr, nullptr);
  if (run->world) {
    rc = FinishWorld(*run->world, run->parts, run->options, rc);
    StopWorld(*run->world);
  }
  run->loop.reset();
  run->parts = {};
  run->world.reset();
  engine::AudioClips::Clear();
  run->audio.reset();
  run->context.reset();
  engine::Store::SetCurrent(nullptr);
  delete run;
  std::fflush(stdout);
  PersistSave();
  EM_ASM({ Module['brickhaulPlatform'].ended($0); }, rc);
}

void Pass(void*) {
  if (!g_run->loop->RunPass()) {
    Finish(0);
    return;
  }
  PersistSave();
}

// A hidden page is the app going to the background: told at once, and the loop runs one pass
// to act on it (pause, save), since no animation frame comes while the page is hidden.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (g_run == nullptr) return EM_FALSE;
  SDL_Event lifecycle{};
  lifecycle.type = event->hidden ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
  SDL_PushEvent(&lifecycle);
  if (event->hidden) Pass(nullptr);
  return EM_FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<AppOptions> options = ParseOptions(args, error);
  if (!options || options->command != "play") {
    if (options) error = "only the game runs in a browser";
    std::fprintf(stderr, "brickhaul: %s\n", error.c_str());
    EM_ASM({ Module['brickhaulPlatform'].ended(2); });
    return 2;
  }
  // As RunGame: what the options name is checked before the save opens.
  engine::InputScript script;
  const std::optional<std::filesystem::path> assets = FindAssets(*options);
  const int refused = !LoadScript(*options, script)          ? 2
                      : !assets                              ? 1
                      : !CheckScene(*assets, options->scene) ? 2
                                                             : 0;
  if (refused != 0) {
    EM_ASM({ Module['brickhaulPlatform'].ended($0); }, refused);
    return refused;
  }
  auto* run = new WebRun{.options = *options, .script = std::move(script)};
  g_run = run;
  SetUpServices(run->options);
  run->context = OpenContext(run->options, false);
  if (!run->context) {
    Finish(1);
    return 1;
  }
  run->audio = std::make_unique<engine::AudioDevice>(
      engine::AudioDeviceSettings{.output = engine::AudioOutput::Default});
  run->world = std::make_unique<engine::World>();
  if (!StartWorld(*run->world, run->context.get(), run->script, *assets, false, run->options,
                  run->parts)) {
    Finish(1);
    return 1;
  }
  run->loop = std::make_unique<WindowLoop>(*run->world, *run->context, run->options,
                                           run->parts.stats.get(), LifecycleHooks());
  web_state::SetRun(run->world.get(), run->loop.get());
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  // 0 frames per second: the browser's animation frame paces the loop.
  emscripten_set_main_loop_arg(Pass, nullptr, 0, EM_FALSE);
  return 0;
}
