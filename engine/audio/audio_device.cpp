/*
 * Opens one OpenAL output, keeps the listener pose and runs the audio clock. The constructor
 * registers the device as Current() and calls Open, which fills `handles_` only when every step
 * has succeeded; a null `handles_` therefore means silent throughout. Advance moves the clock
 * directly, except on loopback, where it goes through Render and the clock follows the frames
 * mixed. The destructor marks buffers and sources dead before it closes OpenAL.
 */
#include "engine/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cassert>
#include <cstdlib>
#include <vector>

#include "engine/audio/al_object.h"
#include "engine/log/log.h"

namespace engine {

namespace {

AudioDevice* gCurrent = nullptr;
// Incremented before use, so the first device gets 1 and 0 stays free for "no device". It is not
// reset when a device closes, which keeps a reopened device distinct from the old one.
uint32_t gLastSerial = 0;
// OpenAL Soft reads its configuration, back ends included, at its first call in the process.
enum class FirstUse { NotYet, Null, Other };
FirstUse gFirstUse = FirstUse::NotYet;

struct DeviceCloser {
  void operator()(ALCdevice* device) const { alcCloseDevice(device); }
};

struct ContextDestroyer {
  void operator()(ALCcontext* context) const {
    // OpenAL wants a context released from being current before it is destroyed.
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
};

}  // namespace

struct AudioDevice::Handles {
  // Declared before the context, so the context goes first.
  std::unique_ptr<ALCdevice, DeviceCloser> device;
  std::unique_ptr<ALCcontext, ContextDestroyer> context;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set for loopback only
  // Stays 0 unless loopback is open; RenderRate() and its callers use that to tell the modes
  // apart.
  int rate = 0;
  std::vector<float> scratch;  // Advance's discarded loopback mix
};

const char* AudioOutputName(AudioOutput output) {
  switch (output) {
    case AudioOutput::Default:
      return "default";
    case AudioOutput::Null:
      return "null";
    case AudioOutput::Loopback:
      return "loopback";
    case AudioOutput::None:
      return "none";
  }
  return "?";
}

AudioDevice::AudioDevice(AudioDeviceSettings settings) {
  assert(gCurrent == nullptr && "only one AudioDevice may live at a time");
  // Set before opening, so a silent device is also Current() and its clock can still be advanced.
  gCurrent = this;
  if (settings.output == AudioOutput::None) {
    log::Info("audio: sound output off, running silent");
    return;
  }
  Open(settings);
  if (IsSilent()) {
    log::Warning("audio: no sound device, running silent");
    return;
  }
  log::Info("audio: {0} output on '{1}'", AudioOutputName(output_), name_);
}

AudioDevice::~AudioDevice() {
  // Must come before the handles go: from here on, owners of buffers and sources see themselves as
  // dead and make no OpenAL calls for objects that the closing device frees.
  if (handles_) audio_detail::SetLiveDeviceSerial(0);
  handles_.reset();
  gCurrent = nullptr;
}

AudioDevice* AudioDevice::Current() {
  return gCurrent;
}

bool AudioDevice::IsSilent() const {
  return handles_ == nullptr;
}

// Works on a local Handles, so each early return closes whatever was opened so far and leaves the
// device silent.
void AudioDevice::Open(const AudioDeviceSettings& settings) {
  auto handles = std::make_unique<Handles>();
  const char* name = settings.deviceName.empty() ? nullptr : settings.deviceName.c_str();
  std::vector<ALCint> attributes;

  if (settings.output == AudioOutput::Loopback) {
    // Even looking up an extension function counts as first use, so this is recorded before the
    // lookups.
    if (gFirstUse == FirstUse::NotYet) gFirstUse = FirstUse::Other;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    handles->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !formatSupported || !handles->renderSamples) return;
    // Refuses a zero or negative rate before any device is opened.
    if (settings.loopbackRate <= 0) return;
    handles->device.reset(openLoopback(nullptr));
    if (!handles->device || !formatSupported(handles->device.get(), settings.loopbackRate,
                                             ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      return;
    }
    handles->rate = settings.loopbackRate;
    // Plain stereo panning without a limiter, so the mix is exactly the sources' gains.
    attributes = {ALC_FORMAT_CHANNELS_SOFT,
                  ALC_STEREO_SOFT,
                  ALC_FORMAT_TYPE_SOFT,
                  ALC_FLOAT_SOFT,
                  ALC_FREQUENCY,
                  settings.loopbackRate,
                  ALC_HRTF_SOFT,
                  ALC_FALSE,
                  ALC_OUTPUT_LIMITER_SOFT,
                  ALC_FALSE};
  } else {
    if (settings.output == AudioOutput::Null) {
      if (gFirstUse == FirstUse::NotYet) {
        setenv("ALSOFT_DRIVERS", "null", /*overwrite=*/0);
        // A later Null device finds this state and passes no special name, because the process has
        // already read its back end choice.
        gFirstUse = FirstUse::Null;
      } else if (gFirstUse == FirstUse::Other && !name) {
        name = "No Output";  // the null back end's one device, reachable only if it was chosen
      }
    }
    if (gFirstUse == FirstUse::NotYet) gFirstUse = FirstUse::Other;
    handles->device.reset(alcOpenDevice(name));
    if (!handles->device) return;
  }
  // OpenAL reads key and value pairs up to a 0. For Default and Null the list is just this 0,
  // which asks for the defaults.
  attributes.push_back(0);

  handles->context.reset(alcCreateContext(handles->device.get(), attributes.data()));
  if (!handles->context || !alcMakeContextCurrent(handles->context.get())) return;

  const ALCchar* deviceName = alcGetString(handles->device.get(), ALC_DEVICE_SPECIFIER);
  name_ = deviceName ? deviceName : "";
  output_ = settings.output;
  // From here the device is no longer silent. This has to precede ApplyListener, which returns
  // early while `handles_` is null.
  handles_ = std::move(handles);
  audio_detail::SetLiveDeviceSerial(++gLastSerial);
  ApplyListener();
}

void AudioDevice::SetListenerPosition(const Vector3& position) {
  listenerPosition_ = position;
  ApplyListener();
}

void AudioDevice::SetListenerRotation(const Quaternion& rotation) {
  listenerRotation_ = rotation;
  ApplyListener();
}

// Called on each pose change and once on opening. When unrotated, forward (0, 0, 1) becomes (0, 0,
// -1) for OpenAL and up stays (0, 1, 0). OpenAL expects the "at" vector first, then "up".
void AudioDevice::ApplyListener() {
  if (IsSilent()) return;
  const Vector3 position = audio_detail::ToAl(listenerPosition_);
  const Vector3 at = audio_detail::ToAl(listenerRotation_ * math::kForward);
  const Vector3 up = audio_detail::ToAl(listenerRotation_ * math::kUp);
  const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void AudioDevice::SetPaused(bool paused) {
  if (paused == paused_) return;
  // Recorded before the extension check, so IsPaused() answers the same with or without OpenAL
  // support.
  paused_ = paused;
  ALCdevice* device = handles_ ? handles_->device.get() : nullptr;
  if (device == nullptr || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
  // Looked up at run time: the entry points belong to the extension.
  using PauseFn = void(ALC_APIENTRY*)(ALCdevice*);
  auto fn = reinterpret_cast<PauseFn>(
      alcGetProcAddress(device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
  if (fn != nullptr) fn(device);
}

void AudioDevice::Advance(double seconds) {
  // Written as a negation so that NaN is turned away as well.
  if (!(seconds > 0)) return;
  if (RenderRate() == 0) {
    time_ += seconds;
    return;
  }
  // Whole frames are mixed and the fraction is carried to the next call. 0.25 s at 22050 Hz is
  // 5512.5 frames: five chunks of 1024, one of 392, and 0.5 left over.
  pendingFrames_ += seconds * handles_->rate;
  constexpr int kChunkFrames = 1024;
  handles_->scratch.resize(kChunkFrames * 2);
  while (pendingFrames_ >= 1) {
    const int frames = static_cast<int>(std::min<double>(pendingFrames_, kChunkFrames));
    pendingFrames_ -= frames;
    // Render adds to `time_` itself; adding `seconds` here as well would count the time twice.
    Render(std::span<float>(handles_->scratch).first(static_cast<size_t>(frames) * 2));
  }
}

int AudioDevice::Render(std::span<float> out) {
  if (RenderRate() == 0) return 0;
  // Two floats make one stereo frame; an odd last float is left untouched.
  const int frames = static_cast<int>(out.size() / 2);
  if (frames == 0) return 0;
  handles_->renderSamples(handles_->device.get(), out.data(), frames);
  time_ += static_cast<double>(frames) / handles_->rate;
  return frames;
}

int AudioDevice::RenderRate() const {
  return handles_ ? handles_->rate : 0;
}

}  // namespace engine
