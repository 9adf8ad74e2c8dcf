#pragma once
// RAII owners for OpenAL buffers and sources. Each remembers the serial of the device it was
// made on; once that device has closed, OpenAL has already freed the object, so the owner
// reports it dead and never touches the stale id. Main thread only.
#include <cstdint>

namespace engine::audio_detail {

/// Serial of the open OpenAL device, or 0 when no device with a context is open.
uint32_t LiveDeviceSerial();
/// Set by AudioDevice when it opens (a fresh serial) and closes (0).
void SetLiveDeviceSerial(uint32_t serial);

/// Owns one OpenAL buffer on the live device.
class AlBuffer {
 public:
  AlBuffer() = default;
  ~AlBuffer();
  AlBuffer(AlBuffer&& other) noexcept;
  AlBuffer& operator=(AlBuffer&& other) noexcept;
  AlBuffer(const AlBuffer&) = delete;
  AlBuffer& operator=(const AlBuffer&) = delete;

  /// A new buffer on the live device; a dead owner when there is none or OpenAL refuses.
  static AlBuffer Create();
  /// True while the buffer exists on the device that is open now.
  bool IsLive() const;
  /// The OpenAL id; valid only while IsLive().
  unsigned Id() const { return id_; }

 private:
  unsigned id_ = 0;
  uint32_t serial_ = 0;
};

/// Owns one OpenAL source on the live device's context.
class AlSource {
 public:
  AlSource() = default;
  ~AlSource();
  AlSource(AlSource&& other) noexcept;
  AlSource& operator=(AlSource&& other) noexcept;
  AlSource(const AlSource&) = delete;
  AlSource& operator=(const AlSource&) = delete;

  /// A new source on the live context; a dead owner when there is none or OpenAL has run out
  /// of sources (logged once per device).
  static AlSource Create();
  bool IsLive() const;
  unsigned Id() const { return id_; }

 private:
  unsigned id_ = 0;
  uint32_t serial_ = 0;
};

}  // namespace engine::audio_detail
