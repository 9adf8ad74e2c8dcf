/*
 * Plays one-shot effects on one shared source and keeps the stored mute switch. The static calls
 * reach the source through LiveSource, which logs when there is none. Muting silences the source
 * and turns music off, while Setting::isSoundOn only decides whether Play starts a clip.
 */
#include "game/shell/audio_player.h"

#include "engine/log/log.h"
#include "game/shell/setting.h"
#include "game/shell/stored_flags.h"

bool AudioPlayer::SettingMute() {
  return StoredFlags::GetBool(kMuteKey, false);
}

void AudioPlayer::SetSettingMute(bool mute) {
  StoredFlags::SetBool(kMuteKey, mute);
  // AudioManager::IsOn reads this flag for music, so it must change together with the stored
  // switch. The source itself is left to ChangeMute.
  Setting::isMusicOn = !mute;
}

engine::AudioSource* AudioPlayer::LiveSource(const char* operation) {
  AudioPlayer* player = Instance.Get();
  engine::AudioSource* source = player ? player->audioSource.Get() : nullptr;
  if (!source)
    engine::log::Error("audio: AudioPlayer.{0} used without a live AudioPlayer with a source",
                       operation);
  return source;
}

void AudioPlayer::Play(std::string_view clip) {
  engine::AudioSource* source = LiveSource("Play");
  // The source is looked up before the sound switch is tested, so a missing player is logged even
  // with sound off.
  if (source && Setting::isSoundOn) source->PlayOneShot(clip);
}

void AudioPlayer::Stop() {
  if (engine::AudioSource* source = LiveSource("Stop")) source->Stop();
}

void AudioPlayer::ChangeMute() {
  SetSettingMute(!SettingMute());
  if (audioSource) audioSource->SetMute(SettingMute());
}

void AudioPlayer::Awake() {
  if (audioSource) audioSource->SetMute(SettingMute());
  Instance = this;
}

void AudioPlayer::OnDestroy() {
  // A newer player may have replaced this one, and its registration must survive.
  if (Instance == this) Instance = nullptr;
}

void AnimatorAudioPlayer::PlayAudio(std::string clip) {
  if (!mute) AudioPlayer::Play(clip);
}

// Ignores `mute` and stops the shared source, which also cuts off effects that other objects
// started.
void AnimatorAudioPlayer::StopAudio() {
  AudioPlayer::Stop();
}

BH_REFLECT(AudioPlayer) {
  return engine::TypeBuilder<AudioPlayer>("AudioPlayer")
      .Field<&AudioPlayer::audioSource>("audioSource")
      .Operation("ChangeMute", &AudioPlayer::ChangeMute)
      .Build();
}

BH_REFLECT(AnimatorAudioPlayer) {
  return engine::TypeBuilder<AnimatorAudioPlayer>("AnimatorAudioPlayer")
      .Field<&AnimatorAudioPlayer::mute>("mute")
      .Operation("PlayAudio", &AnimatorAudioPlayer::PlayAudio)
      .Operation("StopAudio", &AnimatorAudioPlayer::StopAudio)
      .Build();
}
