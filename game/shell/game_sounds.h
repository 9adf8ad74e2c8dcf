#pragma once
// The game's sounds by type. GameSounds (a data asset) names one sound event per type;
// GameSoundPlayer (a scene component, the last created is live) plays them through the
// AudioManager's pools, so every caller only says what happened:
//
//   GameSoundPlayer::Play(SoundType::pickup);
//   GameSoundPlayer::PlayNamed("sell");   // scene wiring: button calls with an argument
//
// Looping sounds (tool work, engine, music) are kept by a SoundLoop, which plays its loop while
// its owner wants it and its clip type's switch is on, and stops it otherwise:
//
//   toolLoop_.Update(working);                  // every frame
//   engineLoop_.Update(true, speed01, pitch);   // level within the event's volume range
//
// The live GameSoundPlayer keeps the music loop going (music switch, see AudioManager).
// An unknown type name, a type without a sound event or no live player is one error line and
// silence.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class HyperAudioEvent;
class HyperAudioEvent_loop;

enum class SoundType { pickup, sell, cash, build, tap, toolWork, complete, engineHum, music };

/// "pickup", "sell", "cash", "build", "tap", "toolWork", "complete", "engineHum", "music".
const char* SoundTypeName(SoundType type);
std::optional<SoundType> SoundTypeFromName(std::string_view name);
/// Every sound type, in declaration order.
std::span<const SoundType> AllSoundTypes();

class GameSounds : public engine::Asset {
  BH_OBJECT(GameSounds, engine::Asset)
  engine::Ref<HyperAudioEvent> pickup;
  engine::Ref<HyperAudioEvent> sell;
  engine::Ref<HyperAudioEvent> cash;
  engine::Ref<HyperAudioEvent> build;
  engine::Ref<HyperAudioEvent> tap;
  engine::Ref<HyperAudioEvent> toolWork;
  engine::Ref<HyperAudioEvent> complete;
  engine::Ref<HyperAudioEvent> engineHum;
  engine::Ref<HyperAudioEvent> music;

  HyperAudioEvent* Of(SoundType type) const;
};

/// One looping sound of the game's sounds, owned by the component that wants it.
class SoundLoop {
 public:
  explicit SoundLoop(SoundType type) : type_(type) {}

  /// Plays the loop while `wanted` and its clip type is switched on, at `level` (0..1) between
  /// the ends of the event's volume range and at `pitch`; stops it otherwise. A type whose
  /// event is not a loop is one error line and silence.
  void Update(bool wanted, float level = 1.0f, float pitch = 1.0f);
  void Stop() { Update(false); }
  bool IsPlaying() const;

 private:
  HyperAudioEvent_loop* Event();

  SoundType type_;
  bool reported_ = false;
};

class GameSoundPlayer : public engine::Component {
  BH_OBJECT(GameSoundPlayer, engine::Component)

  engine::Ref<GameSounds> sounds;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void Play(SoundType type);
  static void PlayNamed(std::string name);
  /// PlayNamed for scene wiring (operation "PlayNamed").
  void PlayByName(std::string name) { PlayNamed(std::move(name)); }
  /// The sound event of a type on the live player, or nullptr.
  static HyperAudioEvent* EventOf(SoundType type);

 private:
  static inline engine::Ref<GameSoundPlayer> instance;
  SoundLoop music_{SoundType::music};
};
