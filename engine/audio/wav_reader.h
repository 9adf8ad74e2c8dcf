#pragma once
// Decodes RIFF/WAVE files holding PCM samples: 8-bit (unsigned) or 16-bit (signed, little
// endian), mono or stereo, plain or WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::audio_detail {

struct WavData {
  int channels = 0;    ///< 1 or 2
  int sampleRate = 0;  ///< frames per second, Hz
  /// Interleaved 16-bit samples (8-bit input is widened), channels × frames values.
  std::vector<int16_t> samples;
};

struct WavResult {
  WavData data;
  /// Why the bytes were rejected; empty on success.
  std::string error;
  bool Ok() const { return error.empty(); }
};

/// Decodes a whole WAV file image. Never throws; a rejection carries a short reason.
WavResult DecodeWav(std::span<const std::byte> bytes);

}  // namespace engine::audio_detail
