/*
 * Ties each OpenAL id to the serial of the device that made it. Closing a device changes one
 * global serial, which makes all its owners dead at once without a list of them. Create, the
 * destructors and the moves consult that serial before they touch OpenAL.
 */
#include "engine/audio/al_object.h"

#include <AL/al.h>

#include <utility>

#include "engine/log/log.h"

namespace engine::audio_detail {

namespace {

uint32_t gLiveSerial = 0;
// Device serial for which a source shortage was already reported.
uint32_t gSourceWarnedSerial = 0;

}  // namespace

uint32_t LiveDeviceSerial() {
  return gLiveSerial;
}
void SetLiveDeviceSerial(uint32_t serial) {
  gLiveSerial = serial;
}

AlBuffer::~AlBuffer() {
  if (IsLive()) alDeleteBuffers(1, &id_);
}

// Zeroing `other` leaves one owner, so the id is deleted once.
AlBuffer::AlBuffer(AlBuffer&& other) noexcept
    : id_(std::exchange(other.id_, 0)), serial_(std::exchange(other.serial_, 0)) {}

AlBuffer& AlBuffer::operator=(AlBuffer&& other) noexcept {
  // Without this test a self-move would delete the buffer it is meant to keep.
  if (this != &other) {
    if (IsLive()) alDeleteBuffers(1, &id_);
    id_ = std::exchange(other.id_, 0);
    serial_ = std::exchange(other.serial_, 0);
  }
  return *this;
}

AlBuffer AlBuffer::Create() {
  AlBuffer buffer;
  if (gLiveSerial == 0) return buffer;
  // OpenAL holds an error until it is read; this clears an old one so the check below judges only
  // alGenBuffers.
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    log::Warning("audio: cannot create a buffer");
    return buffer;
  }
  buffer.id_ = id;
  buffer.serial_ = gLiveSerial;
  return buffer;
}

bool AlBuffer::IsLive() const {
  // The id test matters when no device is open: an empty owner's serial 0 then equals the live
  // serial 0. A buffer from serial 1 stays dead under serial 2, even if the new device reuses its
  // id.
  return id_ != 0 && serial_ == gLiveSerial;
}

AlSource::~AlSource() {
  if (IsLive()) alDeleteSources(1, &id_);
}

AlSource::AlSource(AlSource&& other) noexcept
    : id_(std::exchange(other.id_, 0)), serial_(std::exchange(other.serial_, 0)) {}

AlSource& AlSource::operator=(AlSource&& other) noexcept {
  if (this != &other) {
    if (IsLive()) alDeleteSources(1, &id_);
    id_ = std::exchange(other.id_, 0);
    serial_ = std::exchange(other.serial_, 0);
  }
  return *this;
}

AlSource AlSource::Create() {
  AlSource source;
  if (gLiveSerial == 0) return source;
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    if (gSourceWarnedSerial != gLiveSerial) {
      gSourceWarnedSerial = gLiveSerial;
      log::Warning("audio: out of sources, further sounds follow the clock silently");
    }
    return source;
  }
  source.id_ = id;
  source.serial_ = gLiveSerial;
  return source;
}

bool AlSource::IsLive() const {
  return id_ != 0 && serial_ == gLiveSerial;
}

}  // namespace engine::audio_detail
