/*
 * Turns sound types into calls on the sound events of the live player's asset. One-shot sounds go
 * from a name or type through Play and EventOf to PlayClip. A SoundLoop looks its event up again
 * at each call, so it follows whichever player and asset are live and holds no event itself. The
 * player drives its music through such a loop, and both paths depend on the static instance set in
 * Awake.
 */
#include "game/shell/game_sounds.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/log/log.h"
#include "game/shell/hyper_audio_event.h"

namespace {
// A new sound type needs a row here, a larger array size and a case in GameSounds::Of. Rows follow
// the enum's order because AllSoundTypes promises it.
constexpr std::array<std::pair<SoundType, const char*>, 9> kNames{{
    {SoundType::pickup, "pickup"},
    {SoundType::sell, "sell"},
    {SoundType::cash, "cash"},
    {SoundType::build, "build"},
    {SoundType::tap, "tap"},
    {SoundType::toolWork, "toolWork"},
    {SoundType::complete, "complete"},
    {SoundType::engineHum, "engineHum"},
    {SoundType::music, "music"},
}};
constexpr std::array<SoundType, kNames.size()> kTypes = [] {
  std::array<SoundType, kNames.size()> types{};
  for (size_t i = 0; i < kNames.size(); ++i)
    types[i] = kNames[i].first;
  return types;
}();
}  // namespace

const char* SoundTypeName(SoundType type) {
  for (const auto& [t, name] : kNames)
    if (t == type) return name;
  return "?";
}

std::span<const SoundType> AllSoundTypes() {
  return kTypes;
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
    case SoundType::complete:
      return complete.Get();
    case SoundType::engineHum:
      return engineHum.Get();
    case SoundType::music:
      return music.Get();
  }
  return nullptr;
}

void GameSoundPlayer::Awake() {
  instance = this;
  if (!sounds)
    engine::log::Error("audio: GameSoundPlayer on '{0}' has no sounds asset", gameObject().Name());
}

// Asking every frame restarts the music after its switch comes back on; a replaced player no
// longer drives it.
void GameSoundPlayer::Update() {
  if (instance == this) music_.Update(true);
}

void GameSoundPlayer::OnDestroy() {
  if (instance == this) {
    // Stop must come before the instance is cleared: it finds the loop through the instance, and
    // without one it would return early and leave the music playing.
    music_.Stop();
    instance = nullptr;
  }
}

HyperAudioEvent_loop* SoundLoop::Event() {
  HyperAudioEvent* event = GameSoundPlayer::EventOf(type_);
  auto* loop = dynamic_cast<HyperAudioEvent_loop*>(event);
  // An empty event slot stays silent here. The flag limits the wrong-kind error to one line per
  // SoundLoop, although Update asks every frame.
  if (event && !loop && !reported_) {
    engine::log::Error("audio: the sound event '{0}' for '{1}' is not a loop", event->Name(),
                       SoundTypeName(type_));
    reported_ = true;
  }
  return loop;
}

bool SoundLoop::IsPlaying() const {
  const auto* loop = dynamic_cast<const HyperAudioEvent_loop*>(GameSoundPlayer::EventOf(type_));
  return loop && loop->IsPlaying();
}

void SoundLoop::Update(bool wanted, float level, float pitch) {
  HyperAudioEvent_loop* loop = Event();
  if (!loop) return;
  if (!wanted || !AudioManager::IsOn(loop->clipType)) {
    if (loop->IsPlaying()) loop->StopAudio();
    return;
  }
  // Starts only when idle, so calls on each frame do not restart the clip, while volume and pitch
  // still follow the arguments.
  if (!loop->IsPlaying()) loop->PlayClip();
  const engine::Vector2 range = loop->volumeRange;
  // With a range of 0.2 to 0.8, level 0.5 gives 0.5, and level 1.5 is clamped to 1 and gives 0.8.
  loop->SetVolume(range.x + (range.y - range.x) * std::clamp(level, 0.0f, 1.0f));
  loop->SetPitch(pitch);
}

// Null covers three cases: no live player, no sounds asset, or an empty slot for the type.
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
      .Field<&GameSounds::complete>("complete")
      .Field<&GameSounds::engineHum>("engineHum")
      .Field<&GameSounds::music>("music")
      .Build();
}

// Scenes refer to the operation as PlayNamed, but it is bound to the member PlayByName because
// PlayNamed is static.
BH_REFLECT(GameSoundPlayer) {
  return engine::TypeBuilder<GameSoundPlayer>("GameSoundPlayer")
      .Field<&GameSoundPlayer::sounds>("sounds")
      .Operation("PlayNamed", &GameSoundPlayer::PlayByName)
      .Order(-800)
      .Build();
}
