#pragma once
// One playing voice: an OpenAL source for its clip, plus a small pool of extra sources for
// one-shots that play over it. Owns its sources (freed with the voice); shares its clips.
//
// The voice's settings are plain state that always reads back as set. Sources come from the
// device that is Current() when a sound starts. Where there is no sound (silent device, no
// device, a clip without a buffer, OpenAL out of sources) a started sound is followed on the
// device's clock instead: it plays until its clip's length has passed (for ever when looping),
// so IsPlaying() behaves as with sound. Without any device IsPlaying() is false.
// Main thread only.
#include <cstdint>
#include <vector>

#include "engine/audio/al_object.h"
#include "engine/audio/audio_clip.h"
#include "engine/math/math.h"

namespace engine {

class AudioVoice {
 public:
  /// One-shots that sound at once per voice; a further one restarts the oldest.
  static constexpr int kMaxOneShots = 4;

  AudioVoice() = default;
  ~AudioVoice() = default;
  AudioVoice(AudioVoice&&) noexcept = default;
  AudioVoice& operator=(AudioVoice&&) noexcept = default;
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  /// The clip Play() plays. Changing it stops the clip (not the one-shots).
  void SetClip(AudioClip clip);
  const AudioClip& Clip() const { return main_.clip; }

  /// Linear gain 0..1 (clamped) for the clip and, multiplied, for the one-shots. Default 1.
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  /// Whether the clip repeats; one-shots never do. Takes effect at once. Default false.
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }

  /// Playback rate of the clip (not the one-shots), 0.5..2 (clamped). Default 1. A clip
  /// followed without sound keeps its length at every pitch.
  void SetPitch(float pitch);
  float Pitch() const { return pitch_; }

  /// Silences the clip and the one-shots without stopping them. Default false.
  void SetMute(bool mute);
  bool Mute() const { return mute_; }

  /// 3D (true): heard from Position() against the listener, fading with distance.
  /// 2D (false, default): heard at the listener, centred and at full level.
  void SetSpatial(bool spatial);
  bool Spatial() const { return spatial_; }
  /// World position in world units, used while Spatial(). Default origin.
  void SetPosition(const Vector3& position);
  const Vector3& Position() const { return position_; }

  /// Starts the clip from its beginning, restarting it if it plays. No clip: does nothing.
  void Play();
  /// Plays `clip` once over whatever this voice plays, at Volume() × volumeScale (the product
  /// clamped to 0..1), under the voice's mute and 2D/3D setting.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  /// Stops the clip and every one-shot.
  void Stop();
  /// True while the clip or any one-shot plays.
  bool IsPlaying() const;
  /// Playback position of the clip in seconds; 0 when it does not play.
  float Time() const;

 private:
  struct Channel {
    AudioClip clip;                 // declared first: the source lets go of the buffer first
    audio_detail::AlSource source;  // dead when played without sound
    float volumeScale = 1;
    bool started = false;   // started and not stopped since
    bool followed = false;  // followed on the device clock instead of by OpenAL
    double startTime = 0;   // device clock at the start, s
    uint64_t startOrder = 0;

    Channel() = default;
    Channel(Channel&&) noexcept = default;
    /// Frees the old source before the old clip, so its buffer is no longer attached.
    Channel& operator=(Channel&& other) noexcept;
  };

  void Start(Channel& channel, bool loop);
  void Halt(Channel& channel);
  bool IsPlaying(const Channel& channel, bool loop) const;
  double Elapsed(const Channel& channel) const;
  void ApplyGain(const Channel& channel) const;
  void ApplyPlacement(const Channel& channel) const;

  Channel main_;
  std::vector<Channel> oneShots_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool spatial_ = false;
  Vector3 position_{0, 0, 0};
  uint64_t starts_ = 0;
};

}  // namespace engine
