#pragma once
// The process's sound output on OpenAL Soft, and its one listener.
//
// Outputs:
//  - Default: the system's default sound device, mixed by OpenAL in real time.
//  - Null: OpenAL Soft's null back end for headless runs: mixed in real time, heard nowhere.
//    OpenAL Soft picks its back ends once per process, at its first use, from the environment
//    variable ALSOFT_DRIVERS; opening Null sets it to "null" first unless it is already set
//    (so ALSOFT_DRIVERS=wave with ALSOFT_WAVEFILE=out.wav records a headless run). Open Null
//    before anything else touches OpenAL; later it can only reach the "No Output" device if
//    the null back end was chosen, and otherwise runs silent.
//  - Loopback: OpenAL Soft's loopback device: mixes only inside Advance() and Render(), in
//    step with the caller's clock, so playback is deterministic (tests, recording).
//  - None: opens nothing and runs silent.
//
// Silent running. When no device opens, the device says "audio: no sound device, running
// silent" once and every clip and voice call still works as plain state without sound. A
// silent voice reports playing from Play() until its clip's length has passed on this
// device's clock (Advance), forever when looping, and not after Stop().
//
// At most one AudioDevice lives at a time; while it lives it is Current(). When it closes,
// OpenAL frees every buffer and source made on it: a voice plays nothing until its next Play()
// under a new device, which gives it new sources; a clip stays without sound (load it again).
// Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/math/math.h"

namespace engine {

enum class AudioOutput { Default, Null, Loopback, None };

/// "default", "null", "loopback" or "none".
const char* AudioOutputName(AudioOutput output);

struct AudioDeviceSettings {
  AudioOutput output = AudioOutput::Default;
  /// OpenAL device name for Default and Null; empty picks the back end's default device.
  std::string deviceName = {};
  /// Loopback mix rate, Hz.
  int loopbackRate = 44100;
};

class AudioDevice {
 public:
  explicit AudioDevice(AudioDeviceSettings settings = {});
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// The open device, or nullptr. Not owned.
  static AudioDevice* Current();

  /// True when no OpenAL device is open: every sound call is plain state.
  bool IsSilent() const;
  /// The output actually in use; None when silent.
  AudioOutput Output() const { return output_; }
  /// OpenAL's name for the open device; empty when silent.
  const std::string& Name() const { return name_; }

  /// Listener position in world units (the game's frame: y up, +z forward, +x right).
  void SetListenerPosition(const Vector3& position);
  const Vector3& ListenerPosition() const { return listenerPosition_; }
  /// Listener rotation; unrotated it faces +z with +y up and hears +x on the right.
  void SetListenerRotation(const Quaternion& rotation);
  const Quaternion& ListenerRotation() const { return listenerRotation_; }

  /// Moves the audio clock on by `seconds` (≤ 0 does nothing); the frame loop calls it once per
  /// frame with the frame's duration. Silent playback follows this clock; a Loopback device also
  /// mixes that much sound (discarded). Default and Null mix on their own in real time.
  void Advance(double seconds);
  /// Seconds the audio clock has moved on since the device opened.
  double Time() const { return time_; }

  /// Pauses or resumes the whole output (the app going to the background and back). Playing
  /// sources keep their place; a silent device only records the flag.
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }

  /// Loopback only: mixes out.size() / 2 stereo frames of 32-bit float samples, interleaved
  /// left then right, into `out` and moves the clock on by their duration. Returns the frames
  /// written; 0 on other outputs.
  int Render(std::span<float> out);
  /// Loopback mix rate in Hz; 0 on other outputs.
  int RenderRate() const;

 private:
  struct Handles;

  void Open(const AudioDeviceSettings& settings);
  void ApplyListener();

  std::unique_ptr<Handles> handles_;
  AudioOutput output_ = AudioOutput::None;
  std::string name_;
  Vector3 listenerPosition_{0, 0, 0};
  Quaternion listenerRotation_{1, 0, 0, 0};
  double time_ = 0;
  bool paused_ = false;
  double pendingFrames_ = 0;  // loopback frames owed to Advance, below one frame
};

namespace audio_detail {
/// The game's frame (left-handed: +z forward) to OpenAL's right-handed one (−z forward).
inline Vector3 ToAl(const Vector3& v) {
  return {v.x, v.y, -v.z};
}
}  // namespace audio_detail

}  // namespace engine
