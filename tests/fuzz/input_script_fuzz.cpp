// libFuzzer target: any bytes as an input script. Parsing must never crash, hang or grow memory
// beyond the text's size; a parsed script is played into an input system, frame by frame for its
// first frames and at its last one. Built by scripts/fuzz-input-script (clang, -DBH_FUZZ=ON).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::SetConsoleEnabled(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::InputScript script;
  std::string error;
  if (!engine::InputScript::Parse(text, script, error)) {
    if (error.rfind("input script line ", 0) != 0) __builtin_trap();  // every refusal names a line
    return 0;
  }
  if (script.frameCount() < 0 || script.frameCount() > engine::InputScript::kMaxFrames)
    __builtin_trap();
  static engine::World world;
  static engine::InputSystem& input = engine::InputSystem::Install(world);
  constexpr int kPlayed = 64;
  for (int i = 0; i < script.frameCount() && i < kPlayed; ++i) {
    script.Apply(i, input);
    world.Step(1.0f / 60.0f);
  }
  script.Apply(script.frameCount() - 1, input);
  return 0;
}
