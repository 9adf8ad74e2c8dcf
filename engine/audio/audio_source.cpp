/*
 * Turns component fields into sound. Play and PlayOneShot count the start, then go through
 * Voice(), which fetches the clip from a shared cache keyed by content path and pushes the public
 * fields into the voice before it starts. The setters write both the field and the voice, so a
 * sound already playing changes at once. Listener placement and clock steps go to the current
 * device, and both are skipped when there is none.
 */
#include "engine/audio/audio_source.h"

#include <map>

#include "engine/assets/asset_paths.h"
#include "engine/audio/audio_device.h"
#include "engine/log/log.h"

namespace engine {

BH_REFLECT(AudioSource) {
  return TypeBuilder<AudioSource>("AudioSource")
      .Field<&AudioSource::clip>("clip")
      .Field<&AudioSource::volume>("volume")
      .Field<&AudioSource::loop>("loop")
      .Field<&AudioSource::mute>("mute")
      .Field<&AudioSource::playOnAwake>("playOnAwake")
      .Field<&AudioSource::spatial>("spatial")
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop)
      .Build();
}

BH_REFLECT(AudioListener) {
  return TypeBuilder<AudioListener>("AudioListener").Build();
}

namespace AudioClips {
namespace {
struct Cache {
  std::string root;
  std::map<std::string, AudioClip, std::less<>> clips;
  Cache() : root(DefaultAssetRoot().string()) {}
};
Cache& State() {
  static Cache cache;
  return cache;
}
}  // namespace

AudioClip Load(std::string_view path) {
  Cache& c = State();
  if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
  // The empty test must come first, since front() on an empty view is undefined. A refused path is
  // not cached, so each call logs again.
  if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') {
    log::Error("audio: '{0}' is not a clip path inside the asset root", path);
    return {};
  }
  AudioClip clip = AudioClip::LoadWav(c.root + "/" + std::string(path) + ".wav");
  // A failed load is cached too: the empty clip is handed back without another read until Clear or
  // SetRoot.
  c.clips.emplace(std::string(path), clip);
  return clip;
}

void SetRoot(std::string root) {
  State().root = std::move(root);
  // Keys are relative to the root, so clips cached under the old one would answer for the wrong
  // files.
  State().clips.clear();
}

void Clear() {
  State().clips.clear();
}

}  // namespace AudioClips

namespace AudioPlays {
namespace {
std::map<std::string, int, std::less<>>& Counts() {
  static std::map<std::string, int, std::less<>> counts;
  return counts;
}
}  // namespace

void Record(std::string_view clip) {
  auto& counts = Counts();
  if (auto it = counts.find(clip); it != counts.end())
    ++it->second;  // a clip heard before allocates nothing
  else
    counts.emplace(std::string(clip), 1);
}

int Count(std::string_view clip) {
  const auto& counts = Counts();
  auto it = counts.find(clip);
  return it == counts.end() ? 0 : it->second;
}

void Clear() {
  Counts().clear();
}
}  // namespace AudioPlays

// The fields are public and may change without a setter, so they are pushed again at each start;
// the clip is swapped only when its path differs, because SetClip stops playback.
AudioVoice& AudioSource::Voice() {
  if (voiceClip_ != clip) {
    voice_.SetClip(AudioClips::Load(clip));
    voiceClip_ = clip;
  }
  voice_.SetVolume(volume);
  voice_.SetLoop(loop);
  voice_.SetMute(mute);
  voice_.SetSpatial(spatial);
  if (spatial) voice_.SetPosition(transform().position());
  return voice_;
}

void AudioSource::Start() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
  voice_.Stop();
}

void AudioSource::Play() {
  if (clip.empty()) {
    log::Error("audio: AudioSource on '{0}': clip is not set", Name());
    return;
  }
  // Counted before loading, so a clip that cannot be read still counts here, unlike in
  // PlayOneShot.
  AudioPlays::Record(clip);
  Voice().Play();
}

void AudioSource::PlayOneShot(std::string_view clipPath, float volumeScale) {
  AudioClip c = AudioClips::Load(clipPath);
  if (c.IsEmpty()) return;
  AudioPlays::Record(clipPath);
  Voice().PlayOneShot(c, volumeScale);
}

void AudioSource::Stop() {
  voice_.Stop();
}
bool AudioSource::isPlaying() const {
  return voice_.IsPlaying();
}

void AudioSource::SetVolume(float v) {
  volume = v;
  voice_.SetVolume(v);
}
void AudioSource::SetMute(bool m) {
  mute = m;
  voice_.SetMute(m);
}
void AudioSource::SetLoop(bool l) {
  loop = l;
  voice_.SetLoop(l);
}

// Pitch has no field; it lives only in the voice, and Voice() leaves it alone.
void AudioSource::SetPitch(float p) {
  voice_.SetPitch(p);
}

void AudioListener::LateUpdate() {
  if (AudioDevice* device = AudioDevice::Current()) {
    device->SetListenerPosition(transform().position());
    device->SetListenerRotation(transform().rotation());
  }
}

AudioSystem& AudioSystem::Install(World& world) {
  if (AudioSystem* s = world.GetSystem<AudioSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AudioSystem>(world));
}

void AudioSystem::Render() {
  // Unscaled time keeps silent playback at real speed when game time is slowed or paused.
  if (AudioDevice* device = AudioDevice::Current())
    device->Advance(world_.time().unscaledDeltaTime);
}

}  // namespace engine
