/*
 * Plays clips through one pool of reusable sources per clip type, all owned by a single live
 * manager. The static calls go through `instance`; the private Play then tests the type's switch
 * before Pool finds or makes the child object, so a silenced type creates nothing. A pool hears of
 * no clip ending: it looks for sources that have stopped each time it is asked to play, and takes
 * the next one from its free queue.
 */
#include "game/shell/audio_manager.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/shell/audio_player.h"
#include "game/shell/setting.h"

const char* ClipTypeName(ClipType type) {
  return type == ClipType::music ? "music" : "sfx";
}

bool AudioSourcePool::IsQueued(const engine::AudioSource* source) const {
  for (const auto& s : EmptySources)
    if (s == source) return true;
  return false;
}

engine::AudioSource* AudioSourcePool::Play(std::string_view clip, float volume, bool loop) {
  // Picks up sources that finished by themselves. The IsQueued test keeps a source from entering
  // the queue twice, which would later hand it to two plays at once.
  for (const auto& source : AllSource)
    if (source && !source->isPlaying() && !IsQueued(source.Get())) EmptySources.push_back(source);
  // Drops references to destroyed sources before the empty test, so front() below is a live
  // source.
  std::erase_if(EmptySources, [](const engine::Ref<engine::AudioSource>& s) { return !s; });
  if (EmptySources.empty()) {
    auto* made = gameObject().AddComponent<engine::AudioSource>();
    AllSource.push_back(made);
    EmptySources.reserve(AllSource.capacity());  // room for every source to be free at once
    EmptySources.push_back(made);
  }
  engine::AudioSource* source = EmptySources.front().Get();
  // Leaves the queue before it plays, because being queued means being free. With A and B queued,
  // this play takes A and the next takes B.
  EmptySources.erase(EmptySources.begin());
  // Volume, clip, loop and pitch are all set again, since a reused source still carries the values
  // of its last play.
  source->SetVolume(volume);
  source->clip.assign(clip);  // reuses the source's storage
  source->SetLoop(loop);
  source->SetPitch(1.0f);
  source->Play();
  return source;
}

void AudioSourcePool::StopSource(engine::AudioSource* source) {
  if (!source) return;
  source->Stop();
  // A source that had already ended may have been queued by an earlier Play, hence the test.
  if (!IsQueued(source)) EmptySources.push_back(source);
}

void AudioManager::Awake() {
  // A later manager leaves before it touches `instance` or the settings. OnDestroy compares for
  // the same reason: the duplicate's end must not clear the first manager's registration.
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  Setting::LoadStored();
}

// Looked up on first need: at creation the scene's other objects may not be active yet.
engine::GameObject* AudioManager::FindListener() {
  if (!Listener) {
    if (auto* listener = world().FindObjectOfType<engine::AudioListener>())
      Listener = &listener->gameObject();
    else if (!listenerReported_)
      engine::log::Warning("audio: AudioManager on '{0}' found no AudioListener in the scene",
                           gameObject().Name());
    // Allows one warning per absence: set while no listener is found, cleared when one is, so
    // losing the listener later can be reported again.
    listenerReported_ = !Listener;
  }
  return Listener.Get();
}

void AudioManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

AudioSourcePool* AudioManager::PoolOf(ClipType type) const {
  auto it = Sources.find(type);
  return it == Sources.end() ? nullptr : it->second.Get();
}

// PoolOf also answers nullptr when the stored pool was destroyed, so a new one then takes its
// place in the map.
AudioSourcePool* AudioManager::Pool(ClipType type) {
  if (AudioSourcePool* pool = PoolOf(type)) return pool;
  engine::GameObject* holder = world().CreateGameObject(ClipTypeName(type), &transform());
  auto* pool = holder->AddComponent<AudioSourcePool>();
  Sources[type] = pool;
  return pool;
}

bool AudioManager::IsOn(ClipType type) {
  return type == ClipType::music ? Setting::isMusicOn : Setting::isSoundOn;
}

engine::AudioSource* AudioManager::Play(std::string_view clip, ClipType type, float volume,
                                        bool loop) {
  if (!IsOn(type)) return nullptr;
  return Pool(type)->Play(clip, volume, loop);
}

engine::AudioSource* AudioManager::PlayClip(std::string_view targetClip, ClipType clipType,
                                            float volume, bool loop) {
  AudioManager* manager = instance.Get();
  return manager ? manager->Play(targetClip, clipType, volume, loop) : nullptr;
}

bool AudioManager::InListenerArea(const engine::Vector3& position) {
  const engine::GameObject* listener = FindListener();
  if (!listener) return false;
  const engine::Vector3 l = listener->transform().position();
  // The area is a full width and depth, so half counts to each side, and height is ignored. With
  // the default 40, a sound 19 units away along x is heard and one exactly 20 away is not.
  return std::fabs(position.x - l.x) < ListenerArea.x * 0.5f &&
         std::fabs(position.z - l.z) < ListenerArea.y * 0.5f;
}

engine::AudioSource* AudioManager::PlayClip(std::string_view targetClip, ClipType clipType,
                                            const engine::Vector3& PlayPos, float volume,
                                            bool loop) {
  AudioManager* manager = instance.Get();
  if (!manager || !manager->InListenerArea(PlayPos)) return nullptr;
  return manager->Play(targetClip, clipType, volume, loop);
}

void AudioManager::StopSource(ClipType type, engine::AudioSource* source) {
  AudioManager* manager = instance.Get();
  if (!manager || !source || !source->loop) return;
  // Uses PoolOf rather than Pool, so stopping a sound does not create a pool.
  if (AudioSourcePool* pool = manager->PoolOf(type)) pool->StopSource(source);
}

BH_REFLECT(AudioSourcePool) {
  return engine::TypeBuilder<AudioSourcePool>("AudioSourcePool").Build();
}

BH_REFLECT(AudioManager) {
  return engine::TypeBuilder<AudioManager>("AudioManager")
      .Field<&AudioManager::ListenerArea>("ListenerArea")
      .Order(-800)
      .Build();
}
