/*
 * Turns a choice of clip into a playing source. Both PlayClip overloads ask the subclass's GetClip
 * for a path, stop when it is empty, and otherwise hand it to AudioManager with a freshly drawn
 * volume and the subclass's loop() answer. The source that comes back replaces cachedSource,
 * through which the looping event later stops or adjusts its sound.
 */
#include "game/shell/hyper_audio_event.h"

#include "engine/log/log.h"
#include "engine/math/random.h"

float HyperAudioEvent::DrawVolume() const {
  return engine::Random::Range(volumeRange.x, volumeRange.y);
}

// The empty string returned here is what makes both PlayClip overloads give up; reported_ keeps an
// event that fires often from filling the log.
std::string HyperAudioEvent::Missing() {
  if (!reported_) {
    engine::log::Error("audio: sound event '{0}' has no clip", Name());
    reported_ = true;
  }
  return {};
}

void HyperAudioEvent::PlayClip() {
  const std::string clip = GetClip();
  if (clip.empty()) return;
  cachedSource = AudioManager::PlayClip(clip, clipType, DrawVolume(), loop());
}

void HyperAudioEvent::PlayClip(const engine::Vector3& SourcePosition) {
  const std::string clip = GetClip();
  if (clip.empty()) return;
  cachedSource = AudioManager::PlayClip(clip, clipType, SourcePosition, DrawVolume(), loop());
}

std::string HyperAudioEvent_Random::GetClip() {
  if (clips.empty()) return Missing();
  // The upper bound has to be exclusive: with 3 clips the valid indices are 0 to 2, and 3 would
  // read past the end.
  return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

std::string HyperAudioEvent_Sequenced::GetClip() {
  if (clips.empty()) return Missing();
  // CurrentIndex is public and clips can shrink between calls, so an index outside the list
  // restarts at the first clip.
  if (CurrentIndex < 0 || CurrentIndex >= static_cast<int>(clips.size())) CurrentIndex = 0;
  std::string clip = clips[static_cast<size_t>(CurrentIndex)];
  // With 3 clips the index runs 0, 1, 2 and then (2 + 1) % 3 = 0. It advances when a clip is asked
  // for, whether or not the caller plays it.
  CurrentIndex = (CurrentIndex + 1) % static_cast<int>(clips.size());
  return clip;
}

bool HyperAudioEvent_loop::OwnsSource() const {
  const engine::AudioSource* source = cachedSource.Get();
  return source && source->isPlaying() && source->clip == clip;
}

void HyperAudioEvent_loop::StopAudio() {
  if (OwnsSource()) AudioManager::StopSource(clipType, cachedSource.Get());
}

void HyperAudioEvent_loop::SetVolume(float volume) {
  if (OwnsSource()) cachedSource->SetVolume(volume);
}

void HyperAudioEvent_loop::SetPitch(float pitch) {
  if (OwnsSource()) cachedSource->SetPitch(pitch);
}

BH_REFLECT(HyperAudioEvent) {
  return engine::TypeBuilder<HyperAudioEvent>("HyperAudioEvent")
      .Field<&HyperAudioEvent::clipType>("clipType")
      .Field<&HyperAudioEvent::volumeRange>("volumeRange")
      .Build();
}

BH_REFLECT(HyperAudioEvent_Simple) {
  return engine::TypeBuilder<HyperAudioEvent_Simple>("HyperAudioEvent_Simple")
      .Field<&HyperAudioEvent_Simple::clip>("clip")
      .Build();
}

BH_REFLECT(HyperAudioEvent_Random) {
  return engine::TypeBuilder<HyperAudioEvent_Random>("HyperAudioEvent_Random")
      .Field<&HyperAudioEvent_Random::clips>("clips")
      .Build();
}

// CurrentIndex is not registered as a field, unlike the clip list it walks through.
BH_REFLECT(HyperAudioEvent_Sequenced) {
  return engine::TypeBuilder<HyperAudioEvent_Sequenced>("HyperAudioEvent_Sequenced")
      .Field<&HyperAudioEvent_Sequenced::clips>("clips")
      .Build();
}

BH_REFLECT(HyperAudioEvent_loop) {
  return engine::TypeBuilder<HyperAudioEvent_loop>("HyperAudioEvent_loop")
      .Field<&HyperAudioEvent_loop::clip>("clip")
      .Build();
}
