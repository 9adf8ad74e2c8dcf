#pragma once
// The game's sounds by type. GameSounds (a data asset) names one sound event per type;
// GameSoundPlayer (a scene component, the last created is live) plays them through the
// AudioManager's pools, so every caller only says what happened:
//
//   GameSoundPlayer::Play(SoundType::pickup);
//   GameSoundPlayer::PlayNamed("sell");   // scene wiring: button calls with an argument
//
// An unknown type name, a type without a sound event or no live player is one error line and
// silence. Sound off in the settings silences everything (see AudioManager).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class HyperAudioEvent;

enum class SoundType { pickup, sell, cash, build, tap, toolWork };

/// "pickup", "sell", "cash", "build", "tap", "toolWork".
const char* SoundTypeName(SoundType type);
std::optional<SoundType> SoundTypeFromName(std::string_view name);

class GameSounds : public engine::Asset {
  BH_OBJECT(GameSounds, engine::Asset)
  engine::Ref<HyperAudioEvent> pickup;
  engine::Ref<HyperAudioEvent> sell;
  engine::Ref<HyperAudioEvent> cash;
  engine::Ref<HyperAudioEvent> build;
  engine::Ref<HyperAudioEvent> tap;
  engine::Ref<HyperAudioEvent> toolWork;

  HyperAudioEvent* Of(SoundType type) const;
};

class GameSoundPlayer : public engine::Component {
  BH_OBJECT(GameSoundPlayer, engine::Component)

  engine::Ref<GameSounds> sounds;

  void Awake() override;
  void OnDestroy() override;

  static void Play(SoundType type);
  static void PlayNamed(std::string name);
  /// PlayNamed for scene wiring (operation "PlayNamed").
  void PlayByName(std::string name) { PlayNamed(std::move(name)); }
  /// The sound event of a type on the live player, or nullptr.
  static HyperAudioEvent* EventOf(SoundType type);

 private:
  static inline engine::Ref<GameSoundPlayer> instance;
};
