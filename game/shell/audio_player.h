#pragma once
// AudioPlayer: one audio source for one-shot effects that animations and widgets trigger
// (through AnimatorAudioPlayer), with the persisted mute switch "AudioPlayer" that the mute
// button toggles (absent reads as unmuted). The last created is `Instance`.
//
// Calls without a live AudioPlayer (or one without a source) write one error line and do
// nothing. With sound switched off in the settings, Play stays silent.
#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class AudioPlayer : public engine::Component {
  BH_OBJECT(AudioPlayer, engine::Component)

  static constexpr const char* kMuteKey = "AudioPlayer";
  static inline engine::Ref<AudioPlayer> Instance;

  engine::Ref<engine::AudioSource> audioSource;

  /// The stored mute switch.
  static bool SettingMute();
  static void SetSettingMute(bool mute);

  /// Plays `clip` once over whatever the source plays.
  static void Play(std::string_view clip);
  static void Stop();
  /// Flips the stored mute switch and applies it to the source.
  void ChangeMute();

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::AudioSource* LiveSource(const char* operation);
};

/// On animated objects: forwards animation sound calls to the AudioPlayer unless muted.
class AnimatorAudioPlayer : public engine::Component {
  BH_OBJECT(AnimatorAudioPlayer, engine::Component)
  bool mute = false;
  void PlayAudio(std::string clip);
  void StopAudio();
};
