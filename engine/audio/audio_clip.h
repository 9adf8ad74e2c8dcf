#pragma once
// A sound clip: immutable PCM samples in one OpenAL buffer on the device that was Current()
// when the clip was made. Copies share that buffer; it is freed with the last copy.
// A clip made while no device is open, or on a silent one, has no buffer but keeps its name
// and length, so silent playback still follows it. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioClip {
 public:
  /// The empty clip: no samples, length 0; playing it does nothing.
  AudioClip() = default;

  /// Loads a WAV file (PCM 8- or 16-bit, mono or stereo), named after the file's stem. Any other
  /// content, or a file that cannot be read, gives the empty clip and an "audio:" warning.
  static AudioClip LoadWav(const std::string& path);
  /// The same from a whole file image in memory; `name` names the clip and the log lines.
  static AudioClip FromWav(std::span<const std::byte> bytes, std::string name);
  /// A clip from interleaved float samples in -1..1 (outside values are clipped), `channels`
  /// 1 or 2, `sampleRate` in Hz. Bad arguments or no samples give the empty clip and a warning.
  static AudioClip FromSamples(std::string name, std::span<const float> samples, int channels,
                               int sampleRate);

  bool IsEmpty() const { return data_ == nullptr; }
  explicit operator bool() const { return !IsEmpty(); }

  /// Empty for the empty clip.
  const std::string& Name() const;
  /// Duration in seconds.
  float Length() const;
  /// Sample frames (one sample per channel).
  int64_t Frames() const;
  /// 1 or 2; 0 for the empty clip.
  int Channels() const;
  /// Hz; 0 for the empty clip.
  int SampleRate() const;

  /// Same clip: copies of one loaded clip compare equal; two loads of one file do not.
  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

 private:
  friend class AudioVoice;
  struct Data;

  static AudioClip FromPcm16(std::string name, std::span<const int16_t> samples, int channels,
                             int sampleRate);
  /// The OpenAL buffer id when the clip's buffer exists on the open device, else 0.
  unsigned LiveBuffer() const;

  std::shared_ptr<const Data> data_;
};

}  // namespace engine
