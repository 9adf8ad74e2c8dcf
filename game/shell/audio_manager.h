#pragma once
// AudioManager: plays sound clips on pooled audio sources, one pool per clip type (music,
// effects), each on its own child object named after the type ("music", "sfx"). A pool only
// grows: it makes a new source only when all of its sources are busy, and reuses finished ones.
// The first manager alive wins; a later one destroys its own object.
//
//   AudioManager::PlayClip("sounds/pickup", ClipType::sfx, 0.8f, false);
//
// Each clip type has its switch: effects play while sound is on in the settings
// (Setting::isSoundOn), music while the mute button's switch (AudioPlayer::SettingMute) is off.
// A type switched off plays nothing and the calls answer nullptr. Headless or without a sound
// device the sources are plain state and everything stays silent. Clips are content paths of WAV
// files ("sounds/pickup").
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

enum class ClipType { music = 0, sfx = 1 };

/// The name of a clip type: "music" or "sfx".
const char* ClipTypeName(ClipType type);

class AudioSourcePool : public engine::Component {
  BH_OBJECT(AudioSourcePool, engine::Component)

  /// Plays `clip` on a free source (a new one when all are busy) and returns it.
  engine::AudioSource* Play(std::string_view clip, float volume, bool loop);
  /// Stops `source` and queues it for reuse.
  void StopSource(engine::AudioSource* source);

  size_t SourceCount() const { return AllSource.size(); }

 private:
  bool IsQueued(const engine::AudioSource* source) const;

  std::vector<engine::Ref<engine::AudioSource>> AllSource;
  // Finished sources, longest free first; room for all sources, so playing allocates nothing
  // once the pool has grown to what plays at once.
  std::vector<engine::Ref<engine::AudioSource>> EmptySources;
};

class AudioManager : public engine::Component {
  BH_OBJECT(AudioManager, engine::Component)

  static inline engine::Ref<AudioManager> instance;

  /// Designer input: width (x) and depth (z) of the rectangle around the listener inside which
  /// positional plays are heard.
  engine::Vector2 ListenerArea{40, 40};

  void Awake() override;
  void OnDestroy() override;

  /// Plays the clip on a free source of that type's pool; nullptr with no live manager.
  static engine::AudioSource* PlayClip(std::string_view targetClip, ClipType clipType, float volume,
                                       bool loop);
  /// The same, only for a position inside ListenerArea around the listener; nullptr outside it
  /// or without a listener.
  static engine::AudioSource* PlayClip(std::string_view targetClip, ClipType clipType,
                                       const engine::Vector3& PlayPos, float volume, bool loop);
  /// Stops a looping source and returns it to its pool; one-shot sources are left to finish.
  static void StopSource(ClipType type, engine::AudioSource* source);

  /// Whether the switch of that clip type lets it play.
  static bool IsOn(ClipType type);

  /// The pool of a type, or nullptr before its first play.
  AudioSourcePool* PoolOf(ClipType type) const;
  bool InListenerArea(const engine::Vector3& position);

 private:
  AudioSourcePool* Pool(ClipType type);
  engine::AudioSource* Play(std::string_view clip, ClipType type, float volume, bool loop);

  engine::GameObject* FindListener();

  std::map<ClipType, engine::Ref<AudioSourcePool>> Sources;
  engine::Ref<engine::GameObject> Listener;
  bool listenerReported_ = false;
};
