/*
 * Turns the bytes of a WAV file into interleaved 16-bit samples, or into a reason for refusing
 * them. DecodeWav first walks the chunks and only notes where the format and data lie, so their
 * order does not matter. It then validates the format before touching samples, which is what makes
 * the later division and indexing valid. The read helpers do no bounds checks; callers establish
 * the size first.
 */
#include "engine/audio/wav_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace engine::audio_detail {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t ReadU16(std::span<const std::byte> b, size_t at) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(b[at]) |
                               std::to_integer<uint16_t>(b[at + 1]) << 8);
}

// Low half first: the bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t ReadU32(std::span<const std::byte> b, size_t at) {
  return static_cast<uint32_t>(ReadU16(b, at)) | static_cast<uint32_t>(ReadU16(b, at + 2)) << 16;
}

bool HasTag(std::span<const std::byte> b, size_t at, const char (&tag)[5]) {
  for (size_t i = 0; i < 4; ++i) {
    if (std::to_integer<char>(b[at + i]) != tag[i]) return false;
  }
  return true;
}

WavResult Reject(std::string reason) {
  WavResult result;
  result.error = std::move(reason);
  return result;
}

}  // namespace

WavResult DecodeWav(std::span<const std::byte> bytes) {
  if (bytes.size() < 12 || !HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) {
    return Reject("not a RIFF/WAVE file");
  }

  std::span<const std::byte> fmt;
  std::span<const std::byte> data;
  bool hasFmt = false;
  bool hasData = false;
  bool dataTruncated = false;
  // The RIFF size field is often wrong in the wild; the chunks are walked to the real end.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = ReadU32(bytes, at + 4);
    const size_t body = at + 8;
    const size_t available = bytes.size() - body;
    // The first chunk of each kind wins; later duplicates and unknown tags are stepped over.
    if (HasTag(bytes, at, "fmt ") && !hasFmt) {
      hasFmt = true;
      fmt = bytes.subspan(body, std::min<size_t>(size, available));
    } else if (HasTag(bytes, at, "data") && !hasData) {
      hasData = true;
      dataTruncated = size > available;
      data = bytes.subspan(body, std::min<size_t>(size, available));
    }
    // The declared size is compared with what remains before `at` advances, so the walk never
    // steps past the end. A chunk at 12 with size 5 has its body at 20, and the next header is
    // read at 26 because of the pad byte.
    if (size > available) break;
    at = body + size + (size & 1u);  // chunks are padded to an even length
  }

  if (!hasFmt) return Reject("no fmt chunk");
  if (fmt.size() < 16) return Reject("fmt chunk too short");
  uint16_t format = ReadU16(fmt, 0);
  const int channels = ReadU16(fmt, 2);
  const uint32_t rate = ReadU32(fmt, 4);
  const int blockAlign = ReadU16(fmt, 12);
  const int bits = ReadU16(fmt, 14);
  // The extensible form keeps the real format tag in the first two bytes of its sub-format, at
  // offset 24. A shorter chunk keeps the extensible tag and is rejected below.
  if (format == kFormatExtensible && fmt.size() >= 26) format = ReadU16(fmt, 24);
  if (format != kFormatPcm || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
    return Reject(fmt::format(
        "unsupported sample format (format tag {0}, {1}-bit, {2} channels); PCM 8/16-bit mono "
        "or stereo only",
        format, bits, channels));
  }
  if (rate == 0 || rate > 768000) return Reject(fmt::format("bad sample rate {0}", rate));
  // 16-bit stereo must give 2 * 16 / 8 = 4. The check also rules out a zero divisor for the frame
  // count.
  if (blockAlign != channels * bits / 8) {
    return Reject(fmt::format("block align {0} does not fit {1} channels of {2} bits", blockAlign,
                              channels, bits));
  }
  if (!hasData) return Reject("no data chunk");
  if (dataTruncated) return Reject("data chunk runs past the end of the file");
  // Integer division drops an incomplete last frame: 10 bytes at block align 4 give 2 frames.
  const size_t frames = data.size() / static_cast<size_t>(blockAlign);
  if (frames == 0) return Reject("no samples");

  WavResult result;
  result.data.channels = channels;
  result.data.sampleRate = static_cast<int>(rate);
  const size_t count = frames * static_cast<size_t>(channels);
  result.data.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Widening maps 0 to -32768, 128 to 0 and 255 to 32512.
    if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128.
      result.data.samples[i] = static_cast<int16_t>((std::to_integer<int>(data[i]) - 128) * 256);
    } else {
      result.data.samples[i] = static_cast<int16_t>(ReadU16(data, i * 2));
    }
  }
  return result;
}

}  // namespace engine::audio_detail
