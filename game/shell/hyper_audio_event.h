#pragma once
// Sound events: shared data assets that pick a clip and a random volume and hand them to the
// AudioManager. Each play draws a new volume from `volumeRange` (both ends included) and keeps
// the source in `cachedSource`.
//
//   HyperAudioEvent_Simple     one clip
//   HyperAudioEvent_Random     a random clip of `clips`
//   HyperAudioEvent_Sequenced  the clips of `clips` in turn, wrapping
//   HyperAudioEvent_loop       one looping clip that can be stopped and faded
//
// Clips are WAV content paths. An empty clip list is a configuration error: one error line and
// nothing plays.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "game/shell/audio_manager.h"

class HyperAudioEvent : public engine::Asset {
  BH_OBJECT(HyperAudioEvent, engine::Asset)

  ClipType clipType = ClipType::sfx;
  /// Lowest and highest volume, each within 0 to 1.
  engine::Vector2 volumeRange{1, 1};
  engine::Ref<engine::AudioSource> cachedSource;

  virtual bool loop() const { return false; }
  /// The clip to play now; empty when there is none.
  virtual std::string GetClip() = 0;

  void PlayClip();
  void PlayClip(const engine::Vector3& SourcePosition);

 protected:
  float DrawVolume() const;
  /// Error line for a clip list that is empty (once per asset).
  std::string Missing();

 private:
  bool reported_ = false;
};

class HyperAudioEvent_Simple : public HyperAudioEvent {
  BH_OBJECT(HyperAudioEvent_Simple, HyperAudioEvent)
  std::string clip;
  std::string GetClip() override { return clip.empty() ? Missing() : clip; }
};

class HyperAudioEvent_Random : public HyperAudioEvent {
  BH_OBJECT(HyperAudioEvent_Random, HyperAudioEvent)
  std::vector<std::string> clips;
  std::string GetClip() override;
};

class HyperAudioEvent_Sequenced : public HyperAudioEvent {
  BH_OBJECT(HyperAudioEvent_Sequenced, HyperAudioEvent)
  std::vector<std::string> clips;
  int CurrentIndex = 0;
  std::string GetClip() override;
};

class HyperAudioEvent_loop : public HyperAudioEvent {
  BH_OBJECT(HyperAudioEvent_loop, HyperAudioEvent)
  std::string clip;
  bool loop() const override { return true; }
  std::string GetClip() override { return clip.empty() ? Missing() : clip; }

  /// Both act only while `cachedSource` still plays this asset's clip (a pooled source may
  /// have been reused for another clip since).
  void StopAudio();
  void SetVolume(float volume);
  void SetPitch(float pitch);
  /// This asset's clip plays on `cachedSource`.
  bool IsPlaying() const { return OwnsSource(); }

 private:
  bool OwnsSource() const;
};
