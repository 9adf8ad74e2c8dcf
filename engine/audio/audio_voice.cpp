/*
 * Plays one main clip and up to four overlapping one-shots, each in a Channel with its own source.
 * Start decides per channel whether OpenAL plays the sound or the device clock merely follows it,
 * and records that in `followed`; IsPlaying, Time and SetLoop branch on it afterwards. Settings
 * are kept in the voice and applied to live sources when set and again at each start, so a source
 * created later still picks them up.
 */
#include "engine/audio/audio_voice.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/audio_device.h"

namespace engine {

// Member-wise assignment would run in declaration order, clip first, and could release the last
// copy of a buffer the old source still holds.
AudioVoice::Channel& AudioVoice::Channel::operator=(Channel&& other) noexcept {
  source = std::move(other.source);
  clip = std::move(other.clip);
  volumeScale = other.volumeScale;
  started = other.started;
  followed = other.followed;
  startTime = other.startTime;
  startOrder = other.startOrder;
  return *this;
}

void AudioVoice::SetClip(AudioClip clip) {
  // OpenAL refuses to change the buffer of a playing source, and to delete a buffer still attached
  // to one, so stop, detach, then let go of the old clip.
  Halt(main_);
  if (main_.source.IsLive()) alSourcei(main_.source.Id(), AL_BUFFER, 0);
  main_.clip = std::move(clip);
}

void AudioVoice::SetVolume(float volume) {
  volume_ = math::Clamp01(volume);
  ApplyGain(main_);
  for (const Channel& shot : oneShots_)
    ApplyGain(shot);
}

void AudioVoice::SetLoop(bool loop) {
  if (loop_ && !loop && main_.started && main_.followed) {
    // Finish the current pass rather than end at once.
    const double length = main_.clip.Length();
    // Skips the whole passes already played: with a 2 s clip at 5 s elapsed, floor(2.5) * 2 moves
    // the start on by 4 s, leaving 1 s elapsed and 1 s to play. Otherwise 5 s would already exceed
    // the length.
    if (length > 0) main_.startTime += std::floor(Elapsed(main_) / length) * length;
  }
  loop_ = loop;
  if (main_.source.IsLive()) alSourcei(main_.source.Id(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioVoice::SetPitch(float pitch) {
  pitch_ = std::clamp(pitch, 0.5f, 2.0f);
  ApplyGain(main_);
}

void AudioVoice::SetMute(bool mute) {
  mute_ = mute;
  ApplyGain(main_);
  for (const Channel& shot : oneShots_)
    ApplyGain(shot);
}

void AudioVoice::SetSpatial(bool spatial) {
  spatial_ = spatial;
  ApplyPlacement(main_);
  for (const Channel& shot : oneShots_)
    ApplyPlacement(shot);
}

void AudioVoice::SetPosition(const Vector3& position) {
  position_ = position;
  ApplyPlacement(main_);
  for (const Channel& shot : oneShots_)
    ApplyPlacement(shot);
}

void AudioVoice::Play() {
  Start(main_, loop_);
}

void AudioVoice::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (clip.IsEmpty()) return;
  Channel* slot = nullptr;
  // Slot choice: a finished channel first, then a new one while there are fewer than four, then
  // the one with the lowest startOrder. With orders 3, 5, 6 and 9 all playing, 3 is cut off.
  for (Channel& shot : oneShots_) {
    if (!IsPlaying(shot, false)) {
      slot = &shot;
      break;
    }
  }
  if (!slot && oneShots_.size() < kMaxOneShots) slot = &oneShots_.emplace_back();
  if (!slot) {
    slot = &*std::min_element(
        oneShots_.begin(), oneShots_.end(),
        [](const Channel& a, const Channel& b) { return a.startOrder < b.startOrder; });
  }
  Halt(*slot);
  if (slot->source.IsLive()) alSourcei(slot->source.Id(), AL_BUFFER, 0);
  slot->clip = clip;
  slot->volumeScale = std::max(volumeScale, 0.0f);
  Start(*slot, false);
}

void AudioVoice::Stop() {
  Halt(main_);
  for (Channel& shot : oneShots_)
    Halt(shot);
}

bool AudioVoice::IsPlaying() const {
  if (IsPlaying(main_, loop_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [this](const Channel& shot) { return IsPlaying(shot, false); });
}

float AudioVoice::Time() const {
  if (!IsPlaying(main_, loop_)) return 0;
  if (!main_.followed) {
    ALfloat seconds = 0;
    alGetSourcef(main_.source.Id(), AL_SEC_OFFSET, &seconds);
    return seconds;
  }
  const double elapsed = Elapsed(main_);
  // A looping 2 s clip at 5 s elapsed reads 1 s.
  return static_cast<float>(loop_ ? std::fmod(elapsed, main_.clip.Length()) : elapsed);
}

void AudioVoice::Start(Channel& channel, bool loop) {
  Halt(channel);
  if (channel.clip.IsEmpty()) return;
  // A source is kept between starts and replaced only once dead, for example after its device
  // closed.
  if (!channel.source.IsLive() && audio_detail::LiveDeviceSerial() != 0) {
    channel.source = audio_detail::AlSource::Create();
  }
  const AudioDevice* device = AudioDevice::Current();
  channel.started = true;
  channel.startOrder = ++starts_;
  channel.startTime = device ? device->Time() : 0;
  const unsigned buffer = channel.clip.LiveBuffer();
  // Either a missing source or a missing buffer puts the channel on the clock; startTime is
  // already set for that case.
  channel.followed = !channel.source.IsLive() || buffer == 0;
  if (channel.followed) return;

  const ALuint id = channel.source.Id();
  alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  ApplyGain(channel);
  ApplyPlacement(channel);
  alSourcePlay(id);
}

void AudioVoice::Halt(Channel& channel) {
  channel.started = false;
  if (channel.source.IsLive()) alSourceStop(channel.source.Id());
}

bool AudioVoice::IsPlaying(const Channel& channel, bool loop) const {
  if (!channel.started) return false;
  if (!channel.followed) {
    if (!channel.source.IsLive()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(channel.source.Id(), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  // Checked before `loop`, so even a looping followed sound reports stopped without a device.
  if (!AudioDevice::Current()) return false;
  return loop || Elapsed(channel) < channel.clip.Length();
}

double AudioVoice::Elapsed(const Channel& channel) const {
  const AudioDevice* device = AudioDevice::Current();
  return device ? device->Time() - channel.startTime : 0;
}

void AudioVoice::ApplyGain(const Channel& channel) const {
  if (!channel.source.IsLive()) return;
  // Volume 0.5 with scale 3 gives 1.5, clamped to 1.
  const float gain = mute_ ? 0.0f : math::Clamp01(volume_ * channel.volumeScale);
  alSourcef(channel.source.Id(), AL_GAIN, gain);
  // The address tells the main channel from a one-shot, which stays at normal pitch.
  alSourcef(channel.source.Id(), AL_PITCH, &channel == &main_ ? pitch_ : 1.0f);
}

void AudioVoice::ApplyPlacement(const Channel& channel) const {
  if (!channel.source.IsLive()) return;
  const ALuint id = channel.source.Id();
  // For 2D the source is placed relative to the listener at offset zero, so listener movement does
  // not affect it.
  const Vector3 position = spatial_ ? audio_detail::ToAl(position_) : Vector3{0, 0, 0};
  alSourcei(id, AL_SOURCE_RELATIVE, spatial_ ? AL_FALSE : AL_TRUE);
  alSource3f(id, AL_POSITION, position.x, position.y, position.z);
}

}  // namespace engine
