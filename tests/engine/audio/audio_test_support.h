#pragma once
// Helpers for the audio tests: clips of known tones, WAV images built chunk by chunk, and the
// peak levels of a loopback mix.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"

namespace audio_test {

/// assets/sounds/<file>, under BH_ASSETS when it is set.
inline std::string SoundPath(const std::string& file) {
  const char* assets = std::getenv("BH_ASSETS");
  return std::string(assets ? assets : "assets") + "/sounds/" + file;
}

/// A mono sine clip.
inline engine::AudioClip Sine(float seconds, float amplitude = 0.5f, int rate = 8000,
                              float hz = 440.0f) {
  std::vector<float> samples(static_cast<size_t>(std::lround(seconds * rate)));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / rate);
  }
  return engine::AudioClip::FromSamples("sine", samples, 1, rate);
}

struct Peaks {
  float left = 0;
  float right = 0;
  float Max() const { return std::max(left, right); }
};

/// Mixes `seconds` on a loopback device and returns each channel's largest magnitude.
inline Peaks RenderPeaks(engine::AudioDevice& device, double seconds) {
  std::vector<float> out(static_cast<size_t>(std::lround(seconds * device.RenderRate())) * 2);
  device.Render(out);
  Peaks peaks;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    peaks.left = std::max(peaks.left, std::abs(out[i]));
    peaks.right = std::max(peaks.right, std::abs(out[i + 1]));
  }
  return peaks;
}

using Bytes = std::vector<std::byte>;

inline void PutU16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<std::byte>(v & 0xFF));
  b.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
}

inline void PutU32(Bytes& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

inline void PutTag(Bytes& b, const std::string& tag) {
  for (char c : tag.substr(0, 4))
    b.push_back(static_cast<std::byte>(c));
}

/// One chunk; `declaredSize` < 0 writes the body's true size.
struct Chunk {
  std::string id;
  Bytes body;
  int64_t declaredSize = -1;
};

/// A RIFF image of the given form ("WAVE") holding the chunks, padded to even lengths.
inline Bytes Riff(const std::vector<Chunk>& chunks, const std::string& form = "WAVE") {
  Bytes body;
  PutTag(body, form);
  for (const Chunk& c : chunks) {
    PutTag(body, c.id);
    PutU32(body, static_cast<uint32_t>(c.declaredSize >= 0 ? c.declaredSize : c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.body.size() % 2) body.push_back(std::byte{0});
  }
  Bytes out;
  PutTag(out, "RIFF");
  PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

/// A "fmt " chunk; blockAlign < 0 computes the right one.
inline Chunk Fmt(int tag, int channels, int rate, int bits, int blockAlign = -1) {
  Bytes b;
  const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
  PutU16(b, static_cast<uint32_t>(tag));
  PutU16(b, static_cast<uint32_t>(channels));
  PutU32(b, static_cast<uint32_t>(rate));
  PutU32(b, static_cast<uint32_t>(rate * align));
  PutU16(b, static_cast<uint32_t>(align));
  PutU16(b, static_cast<uint32_t>(bits));
  return {"fmt ", b};
}

/// A WAVE_FORMAT_EXTENSIBLE "fmt " chunk whose sub-format is `subTag` (1 = PCM, 3 = float).
inline Chunk FmtExtensible(int subTag, int channels, int rate, int bits) {
  Chunk c = Fmt(0xFFFE, channels, rate, bits);
  PutU16(c.body, 22);                             // extension size
  PutU16(c.body, static_cast<uint32_t>(bits));    // valid bits
  PutU32(c.body, channels == 1 ? 0x4u : 0x3u);    // speaker mask
  PutU16(c.body, static_cast<uint32_t>(subTag));  // sub-format GUID, first two bytes
  const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  for (uint8_t v : guidTail)
    c.body.push_back(static_cast<std::byte>(v));
  return c;
}

/// A "data" chunk of `frames` × `blockBytes` bytes, each byte `fill`.
inline Chunk Data(size_t frames, size_t blockBytes, uint8_t fill = 0x40) {
  return {"data", Bytes(frames * blockBytes, static_cast<std::byte>(fill))};
}

inline Bytes ToBytes(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values)
    b.push_back(static_cast<std::byte>(v));
  return b;
}

}  // namespace audio_test

namespace engine {
inline void PrintTo(AudioOutput output, std::ostream* os) {
  *os << AudioOutputName(output);
}
}  // namespace engine
