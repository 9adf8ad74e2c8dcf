/*
 * Connects engine::Haptics to real vibration for as long as a HapticsOutput lives: the constructor
 * looks for a way to vibrate and registers a plain pulse function, and the destructor takes it
 * back before closing what was opened. The native device sits in file-level variables because the
 * registered function carries no object pointer.
 */
#include "app/haptics_output.h"

#include <SDL.h>

#include "engine/input/haptics.h"
#include "engine/log/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Browsers without the Vibration API (or that refuse it) simply do not buzz.
// clang-format off
EM_JS(void, bh_web_vibrate, (int milliseconds), {
  try {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function')
      navigator.vibrate(milliseconds);
  } catch (e) {
  }
});
// clang-format on
#endif

namespace {

#ifdef __EMSCRIPTEN__
void WebPulse(int milliseconds) {
  bh_web_vibrate(milliseconds);
}
#else
SDL_Haptic* g_device = nullptr;
bool g_subsystem = false;

void SdlPulse(int milliseconds) {
  if (g_device) SDL_HapticRumblePlay(g_device, 0.75f, static_cast<Uint32>(milliseconds));
}
#endif

}  // namespace

HapticsOutput::HapticsOutput() {
#ifdef __EMSCRIPTEN__
  engine::Haptics::SetOutput(&WebPulse);
#else
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    engine::log::Info("haptics: no vibration ({0}), pulses are only recorded", SDL_GetError());
    return;
  }
  g_subsystem = true;
  if (SDL_NumHaptics() > 0) g_device = SDL_HapticOpen(0);
  // A device that opens but cannot rumble is closed and nulled here, so the check below treats it
  // like having no device.
  if (g_device && SDL_HapticRumbleInit(g_device) != 0) {
    SDL_HapticClose(g_device);
    g_device = nullptr;
  }
  if (!g_device) {
    engine::log::Info("haptics: no vibration device, pulses are only recorded");
    return;
  }
  engine::log::Info("haptics: vibration on '{0}'", SDL_HapticName(0) ? SDL_HapticName(0) : "?");
  engine::Haptics::SetOutput(&SdlPulse);
#endif
}

HapticsOutput::~HapticsOutput() {
  // Unregistered first, so that no later pulse is sent to a closed device.
  engine::Haptics::SetOutput(nullptr);
#ifndef __EMSCRIPTEN__
  if (g_device) SDL_HapticClose(g_device);
  g_device = nullptr;
  if (g_subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  g_subsystem = false;
#endif
}
