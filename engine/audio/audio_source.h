#pragma once
// Audio components: AudioSource plays a clip on its object, AudioListener places the one
// listener, and AudioSystem moves the device's clock each frame. Clips are WAV files named by
// content path under the asset root ("sounds/pickup" is <root>/sounds/pickup.wav), loaded once
// and shared. Without an open AudioDevice every call is plain state and nothing sounds.
// Every start of a clip (Play, PlayOneShot) is counted in AudioPlays, also without sound, so
// tests and tools can tell which clips a run played.
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace engine {

/// The shared clip cache.
namespace AudioClips {
/// The clip at `path` (content path without ".wav"); an empty clip after a log line when it
/// cannot be read.
AudioClip Load(std::string_view path);
/// Where clip paths start; defaults to DefaultAssetRoot().
void SetRoot(std::string root);
/// Drops every cached clip (before the device that owns their buffers closes).
void Clear();
}  // namespace AudioClips

/// The process's record of clip starts by content path (silent ones included).
namespace AudioPlays {
void Record(std::string_view clip);
/// Starts of `clip` since the last Clear.
int Count(std::string_view clip);
void Clear();
}  // namespace AudioPlays

class AudioSource : public Component {
  BH_OBJECT(AudioSource, Component)
  /// Content path of the WAV clip, e.g. "sounds/pickup".
  std::string clip;
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  /// Positioned at the object (true) or heard as a flat 2D sound (false).
  bool spatial = false;

  /// Starts the clip from its beginning.
  void Play();
  /// Plays `clipPath` once over whatever this source plays.
  void PlayOneShot(std::string_view clipPath, float volumeScale = 1.0f);
  void Stop();
  bool isPlaying() const;
  void SetVolume(float v);
  void SetMute(bool m);
  void SetLoop(bool l);
  /// Playback rate and pitch together, 0.5..2 (clamped); 1 by default.
  void SetPitch(float p);

  void Start() override;
  void OnDisable() override;

 private:
  AudioVoice& Voice();
  AudioVoice voice_;
  std::string voiceClip_;  // the clip path the voice holds
};

class AudioListener : public Component {
  BH_OBJECT(AudioListener, Component)
  void LateUpdate() override;
};

/// Advances the current device's clock by the unscaled frame time in the render phase.
class AudioSystem final : public WorldSystem {
 public:
  static AudioSystem& Install(World& world);
  explicit AudioSystem(World& world) : world_(world) {}
  void Render() override;

 private:
  World& world_;
};

}  // namespace engine
