/*
 * Builds clips from WAV files, WAV bytes or float samples, all ending in FromPcm16, which uploads
 * 16-bit samples to OpenAL. The clip keeps only the format, the frame count and the buffer, not
 * the samples. Input that is refused is logged and gives the empty clip, so the getters accept a
 * null `data_`.
 */
#include "engine/audio/audio_clip.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/al_object.h"
#include "engine/audio/wav_reader.h"
#include "engine/log/log.h"

namespace engine {

struct AudioClip::Data {
  std::string name;
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
  audio_detail::AlBuffer buffer;
};

namespace {

// Name() returns a reference, so the empty clip needs a string that outlives the call.
const std::string kNoName;

}  // namespace

AudioClip AudioClip::LoadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::Warning("audio: cannot read '{0}'", path);
    return {};
  }
  const std::vector<char> chars{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  // A view into `chars`, which must stay alive while the bytes are decoded.
  const auto bytes = std::as_bytes(std::span<const char>(chars));
  const audio_detail::WavResult wav = audio_detail::DecodeWav(bytes);
  if (!wav.Ok()) {
    log::Warning("audio: '{0}': {1}", path, wav.error);
    return {};
  }
  // The stem drops folders and extension: "sfx/hit.wav" is named "hit".
  return FromPcm16(std::filesystem::path(path).stem().string(), wav.data.samples, wav.data.channels,
                   wav.data.sampleRate);
}

AudioClip AudioClip::FromWav(std::span<const std::byte> bytes, std::string name) {
  const audio_detail::WavResult wav = audio_detail::DecodeWav(bytes);
  if (!wav.Ok()) {
    log::Warning("audio: '{0}': {1}", name, wav.error);
    return {};
  }
  return FromPcm16(std::move(name), wav.data.samples, wav.data.channels, wav.data.sampleRate);
}

AudioClip AudioClip::FromSamples(std::string name, std::span<const float> samples, int channels,
                                 int sampleRate) {
  // The channel test comes first, so the modulo never divides by zero. Five samples in two
  // channels leave half a frame and are refused.
  if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.empty() ||
      samples.size() % static_cast<size_t>(channels) != 0) {
    log::Warning("audio: '{0}': {1} samples in {2} channels at {3} Hz is not a clip", name,
                 samples.size(), channels, sampleRate);
    return {};
  }
  std::vector<int16_t> pcm(samples.size());
  // Clamping first keeps the result within int16_t. 0.5 gives 16383.5, rounded to 16384; -2 is
  // clamped to -1 and gives -32767.
  std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
    return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  return FromPcm16(std::move(name), pcm, channels, sampleRate);
}

// `channels` must be 1 or 2 and `samples` whole interleaved frames; both are relied on here
// without a check. 88200 stereo samples make 44100 frames, one second at 44100 Hz.
AudioClip AudioClip::FromPcm16(std::string name, std::span<const int16_t> samples, int channels,
                               int sampleRate) {
  auto data = std::make_shared<Data>();
  data->name = std::move(name);
  data->channels = channels;
  data->sampleRate = sampleRate;
  data->frames = static_cast<int64_t>(samples.size()) / channels;
  data->buffer = audio_detail::AlBuffer::Create();
  if (data->buffer.IsLive()) {
    // Clears any older error, so the check after the upload concerns this clip alone.
    alGetError();
    alBufferData(data->buffer.Id(), channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 samples.data(), static_cast<ALsizei>(samples.size_bytes()), sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      log::Warning("audio: '{0}': OpenAL refused the samples, the clip plays silent", data->name);
      // Assigning an empty owner deletes the refused buffer at once; name and length remain for
      // silent playback.
      data->buffer = {};
    }
  }
  AudioClip clip;
  clip.data_ = std::move(data);
  return clip;
}

const std::string& AudioClip::Name() const {
  return data_ ? data_->name : kNoName;
}

float AudioClip::Length() const {
  // Divides in double, so large frame counts keep their precision until the final conversion to
  // float.
  return data_ ? static_cast<float>(static_cast<double>(data_->frames) / data_->sampleRate) : 0.0f;
}

int64_t AudioClip::Frames() const {
  return data_ ? data_->frames : 0;
}
int AudioClip::Channels() const {
  return data_ ? data_->channels : 0;
}
int AudioClip::SampleRate() const {
  return data_ ? data_->sampleRate : 0;
}

unsigned AudioClip::LiveBuffer() const {
  // Asked anew at each call, because the buffer dies when its device closes while the clip lives
  // on.
  return data_ && data_->buffer.IsLive() ? data_->buffer.Id() : 0;
}

}  // namespace engine
