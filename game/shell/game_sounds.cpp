/*
 * Turns a sound type, given as an enum value or as text, into a played sound. Text is first
 * matched against the name table, the resulting value selects one reference in the sounds asset,
 * and the event found there plays itself. The live player is a static reference that Awake sets
 * and OnDestroy clears, so calls made outside that span find no player.
 */
#include "game/shell/game_sounds.h"

#include <array>
#include <utility>

#include "engine/log/log.h"
#include "game/shell/hyper_audio_event.h"

namespace {
// Both lookup directions read this table. A new sound type needs a row here, a larger array size
// and a case in Of; without the row it is logged as "?" and PlayNamed rejects its name.
constexpr std::array<std::pair<SoundType, const char*>, 6> kNames{{
    {SoundType::pickup, "pickup"},
    {SoundType::sell, "sell"},
    {SoundType::cash, "cash"},
    {SoundType::build, "build"},
    {SoundType::tap, "tap"},
    {SoundType::toolWork, "toolWork"},
}};
}  // namespace

const char* SoundTypeName(SoundType type) {
  for (const auto& [t, name] : kNames)
    if (t == type) return name;
  return "?";
}

std::optional<SoundType> SoundTypeFromName(std::string_view name) {
  for (const auto& [t, n] : kNames)
    if (name == n) return t;
  return std::nullopt;
}

HyperAudioEvent* GameSounds::Of(SoundType type) const {
  switch (type) {
    case SoundType::pickup:
      return pickup.Get();
    case SoundType::sell:
      return sell.Get();
    case SoundType::cash:
      return cash.Get();
    case SoundType::build:
      return build.Get();
    case SoundType::tap:
      return tap.Get();
    case SoundType::toolWork:
      return toolWork.Get();
  }
  // Reached only by a value outside the enum. A listed type whose reference is unset also yields
  // nullptr, from its own case.
  return nullptr;
}

void GameSoundPlayer::Awake() {
  instance = this;
  if (!sounds)
    engine::log::Error("audio: GameSoundPlayer on '{0}' has no sounds asset", gameObject().Name());
}

void GameSoundPlayer::OnDestroy() {
  // A newer player may already have replaced this one, and clearing the reference then would
  // silence it.
  if (instance == this) instance = nullptr;
}

// A nullptr can mean no live player, a player without a sounds asset or an unset event. Play tests
// the player first, so only the last two reach its error line.
HyperAudioEvent* GameSoundPlayer::EventOf(SoundType type) {
  const GameSoundPlayer* player = instance.Get();
  return player && player->sounds ? player->sounds->Of(type) : nullptr;
}

void GameSoundPlayer::Play(SoundType type) {
  if (!instance) return;  // scenes without sound (tests, tools) stay silent
  HyperAudioEvent* event = EventOf(type);
  if (!event) {
    engine::log::Error("audio: no sound event for the sound type '{0}'", SoundTypeName(type));
    return;
  }
  event->PlayClip();
}

// The name is resolved before Play looks for a player, so an unknown name is logged even in a
// scene without sound.
void GameSoundPlayer::PlayNamed(std::string name) {
  const std::optional<SoundType> type = SoundTypeFromName(name);
  if (!type) {
    engine::log::Error("audio: unknown sound type '{0}'", name);
    return;
  }
  Play(*type);
}

BH_REFLECT(GameSounds) {
  return engine::TypeBuilder<GameSounds>("GameSounds")
      .Field<&GameSounds::pickup>("pickup")
      .Field<&GameSounds::sell>("sell")
      .Field<&GameSounds::cash>("cash")
      .Field<&GameSounds::build>("build")
      .Field<&GameSounds::tap>("tap")
      .Field<&GameSounds::toolWork>("toolWork")
      .Build();
}

BH_REFLECT(GameSoundPlayer) {
  return engine::TypeBuilder<GameSoundPlayer>("GameSoundPlayer")
      .Field<&GameSoundPlayer::sounds>("sounds")
      .Operation("PlayNamed", &GameSoundPlayer::PlayByName)
      .Order(-800)
      .Build();
}
