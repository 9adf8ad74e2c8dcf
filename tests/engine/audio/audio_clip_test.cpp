// WAV decoding and clip creation: the game's generated sounds, accepted layouts, sample
// conversion, rejected files and bad sample arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/wav_reader.h"
#include "engine/log/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using audio_test::Bytes;
using audio_test::Chunk;
using audio_test::Data;
using audio_test::Fmt;
using audio_test::FmtExtensible;
using audio_test::Riff;
using audio_test::ToBytes;

// Keeps a null-output device open for the whole of each test, so clips are made while a device
// exists and no sound card is needed. The member is built before the test body runs, so a
// LogCapture opened in the body misses the device's own opening line and the line counts below see
// clip messages only.
class AudioClipTest : public ::testing::Test {
 protected:
  AudioDevice device_{{.output = AudioOutput::Null}};
};

// ---- The generated sounds in assets/sounds ----

class GeneratedSoundTest : public AudioClipTest,
                           public ::testing::WithParamInterface<const char*> {};

// The expected frame count comes from the file's size instead of a fixed number, so a sound can be
// regenerated at another length without touching this test. A file of 8864 bytes, for example,
// holds (8864 - 44) / 2 = 4410 mono frames, which is 0.1 s at 44100 Hz.
TEST_P(GeneratedSoundTest, LoadsWithTheFilesLength) {
  const std::string path = audio_test::SoundPath(std::string(GetParam()) + ".wav");
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " missing; run scripts/make-sounds";
  // The script writes canonical 44-byte headers, so the rest of the file is the 16-bit samples.
  const auto frames = static_cast<int64_t>((std::filesystem::file_size(path) - 44) / 2);

  LogCapture log;
  const AudioClip clip = AudioClip::LoadWav(path);

  // Stops here on an empty clip and prints what was logged, since the checks below would otherwise
  // fail without giving the reason.
  ASSERT_FALSE(clip.IsEmpty()) << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(clip.Name(), GetParam());
  EXPECT_EQ(clip.Channels(), 1);
  EXPECT_EQ(clip.SampleRate(), 44100);
  EXPECT_EQ(clip.Frames(), frames);
  EXPECT_FLOAT_EQ(clip.Length(), static_cast<float>(frames) / 44100.0f);
  // Loose bounds that catch a nearly empty or overlong sound while leaving the exact length to the
  // generator.
  EXPECT_GT(clip.Length(), 0.02f);
  EXPECT_LT(clip.Length(), 0.4f);
}

// Each value serves both as the file stem to load and as the clip name expected back.
INSTANTIATE_TEST_SUITE_P(Sounds, GeneratedSoundTest,
                         ::testing::Values("pickup", "cash", "build", "tap"));

// ---- Accepted layouts ----

struct LayoutCase {
  // Doubles as the clip name given to FromWav and, with its spaces replaced, as the test's name.
  const char* label;
  Bytes wav;
  int channels;
  int rate;
  // Counted per channel: one stereo frame is two samples.
  int64_t frames;
};

// GoogleTest finds this by argument-dependent lookup; without it, failure output would show the
// struct's raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.label;
}

class WavLayoutTest : public AudioClipTest, public ::testing::WithParamInterface<LayoutCase> {};

// Length must come from frames, not samples: stereo8 has 882 samples but 441 frames, so it lasts
// 441 / 22050 = 0.02 s and not 0.04 s.
TEST_P(WavLayoutTest, DecodesFormatAndLength) {
  const LayoutCase& c = GetParam();
  LogCapture log;
  const AudioClip clip = AudioClip::FromWav(c.wav, c.label);

  ASSERT_FALSE(clip.IsEmpty()) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(clip.Name(), c.label);
  EXPECT_EQ(clip.Channels(), c.channels);
  EXPECT_EQ(clip.SampleRate(), c.rate);
  EXPECT_EQ(clip.Frames(), c.frames);
  EXPECT_FLOAT_EQ(clip.Length(), static_cast<float>(c.frames) / c.rate);
}

// A chunk the decoder has no use for and must step over. An odd size makes Riff append a pad byte
// that the declared size does not count.
Chunk Junk(size_t size) {
  return {"LIST", Bytes(size, std::byte{0x7F})};
}

// Frames follow from the data bytes divided by the bytes per frame. In stereo16, 960 × 4 = 3840
// bytes give 960 frames; in the partial frame case, 42 bytes at 4 per frame give 10 and leave 2
// over.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WavLayoutTest,
    ::testing::Values(
        LayoutCase{"mono8", Riff({Fmt(1, 1, 8000, 8), Data(800, 1)}), 1, 8000, 800},
        LayoutCase{"stereo8", Riff({Fmt(1, 2, 22050, 8), Data(441, 2)}), 2, 22050, 441},
        LayoutCase{"mono16", Riff({Fmt(1, 1, 44100, 16), Data(4410, 2)}), 1, 44100, 4410},
        LayoutCase{"stereo16", Riff({Fmt(1, 2, 48000, 16), Data(960, 4)}), 2, 48000, 960},
        LayoutCase{"extensible", Riff({FmtExtensible(1, 2, 44100, 16), Data(100, 4)}), 2, 44100,
                   100},
        // An odd-sized chunk is followed by one pad byte before the next chunk.
        LayoutCase{"odd chunk first", Riff({Junk(3), Fmt(1, 1, 8000, 16), Junk(5), Data(9, 2)}), 1,
                   8000, 9},
        LayoutCase{"data before fmt", Riff({Data(50, 2), Fmt(1, 1, 11025, 16)}), 1, 11025, 50},
        // A trailing half frame is dropped.
        LayoutCase{"partial frame", Riff({Fmt(1, 2, 8000, 16), {"data", Bytes(4 * 10 + 2)}}), 2,
                   8000, 10}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "odd chunk
      // first" becomes "odd_chunk_first".
      std::string name = info.param.label;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// Bytes 4 to 7 hold the RIFF size, right after the tag. Set to 0xFFFFFFFF they claim far more than
// the buffer holds, yet all 80 frames must still be found through the chunks' own sizes.
TEST_F(AudioClipTest, WrongRiffSizeFieldIsIgnored) {
  Bytes wav = Riff({Fmt(1, 1, 8000, 16), Data(80, 2)});
  wav[4] = wav[5] = wav[6] = wav[7] = std::byte{0xFF};
  EXPECT_EQ(AudioClip::FromWav(wav, "streamed").Frames(), 80);
}

// ---- Sample conversion ----

TEST(WavSamplesTest, EightBitIsUnsignedAroundTheMiddle) {
  // Calls the decoder directly, because the samples are compared one by one here and no device is
  // involved.
  const auto wav = audio_detail::DecodeWav(
      Riff({Fmt(1, 1, 8000, 8), {"data", ToBytes({0, 64, 128, 192, 255})}}));
  ASSERT_TRUE(wav.Ok()) << wav.error;
  // Each byte maps to (value - 128) × 256: 64 gives -16384 and 128 gives 0. The top byte, 255,
  // gives 127 × 256 = 32512, so 8-bit input does not reach 32767.
  EXPECT_EQ(wav.data.samples, (std::vector<int16_t>{-32768, -16384, 0, 16384, 32512}));
}

TEST(WavSamplesTest, SixteenBitIsSignedLittleEndianAndInterleaved) {
  const auto wav = audio_detail::DecodeWav(Riff(
      {Fmt(1, 2, 8000, 16), {"data", ToBytes({0x34, 0x12, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F})}}));
  ASSERT_TRUE(wav.Ok()) << wav.error;
  EXPECT_EQ(wav.data.channels, 2);
  EXPECT_EQ(wav.data.sampleRate, 8000);
  // The low byte comes first, so 34 12 reads as 0x1234 and 00 80 as -32768. The four values are
  // two frames, left then right: (0x1234, -32768) and (-1, 32767).
  EXPECT_EQ(wav.data.samples, (std::vector<int16_t>{0x1234, -32768, -1, 32767}));
}

// ---- Rejected files ----

struct RejectCase {
  const char* label;
  Bytes wav;
  // The text expected after the "audio: 'bad': " prefix, compared in full, so rewording a decoder
  // message means changing it here too.
  const char* reason;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.label;
}

class WavRejectTest : public AudioClipTest, public ::testing::WithParamInterface<RejectCase> {};

// A rejected image must give a clip that cannot be told from a default one, with the cause found
// in the log alone.
TEST_P(WavRejectTest, GivesTheEmptyClipAndSaysWhy) {
  const RejectCase& c = GetParam();
  LogCapture log;
  const AudioClip clip = AudioClip::FromWav(c.wav, "bad");

  EXPECT_TRUE(clip.IsEmpty());
  EXPECT_FALSE(clip);
  EXPECT_EQ(clip.Length(), 0.0f);
  // The name passed in is not kept on the failed clip; it appears only in the warning.
  EXPECT_EQ(clip.Name(), "");
  // Exactly one line, so a failure is not reported again at a second level. This is an ASSERT
  // because the next checks index the first line.
  ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.Lines()[0].text, std::string("audio: 'bad': ") + c.reason);
}

// Copies the characters without a terminating zero, so "RIFF" becomes an image of exactly four
// bytes.
Bytes Text(const std::string& s) {
  Bytes b;
  for (char ch : s)
    b.push_back(static_cast<std::byte>(ch));
  return b;
}

// Cuts the 16-byte body to 12, which drops the block align and bit depth. Riff then declares 12 as
// the size, so the chunk is well formed but lacks fields the decoder needs.
Chunk ShortFmt() {
  Chunk c = Fmt(1, 1, 8000, 16);
  c.body.resize(12);
  return c;
}

// Several rows depend on details of the helpers. The extensible float row expects tag 3, the
// sub-format, and not the outer 0xFFFE. The adpcm row passes its block align because 1 × 4 / 8
// would come out as 0. The bad block align row gives 2 where two 16-bit channels need 4, and
// truncated data declares 2000 bytes but carries 20.
INSTANTIATE_TEST_SUITE_P(
    Files, WavRejectTest,
    ::testing::Values(
        RejectCase{"garbage", Text("this is not a sound at all, just text"),
                   "not a RIFF/WAVE file"},
        RejectCase{"empty", Bytes{}, "not a RIFF/WAVE file"},
        RejectCase{"header only", Text("RIFF"), "not a RIFF/WAVE file"},
        RejectCase{"other riff form", Riff({Fmt(1, 1, 8000, 16), Data(10, 2)}, "AVI "),
                   "not a RIFF/WAVE file"},
        RejectCase{"no fmt", Riff({Data(10, 2)}), "no fmt chunk"},
        RejectCase{"short fmt", Riff({ShortFmt(), Data(10, 2)}), "fmt chunk too short"},
        RejectCase{"float", Riff({Fmt(3, 1, 8000, 32), Data(10, 4)}),
                   "unsupported sample format (format tag 3, 32-bit, 1 channels); PCM 8/16-bit "
                   "mono or stereo only"},
        RejectCase{"extensible float", Riff({FmtExtensible(3, 2, 8000, 32), Data(10, 8)}),
                   "unsupported sample format (format tag 3, 32-bit, 2 channels); PCM 8/16-bit "
                   "mono or stereo only"},
        RejectCase{"24 bit", Riff({Fmt(1, 1, 8000, 24), Data(10, 3)}),
                   "unsupported sample format (format tag 1, 24-bit, 1 channels); PCM 8/16-bit "
                   "mono or stereo only"},
        RejectCase{"six channels", Riff({Fmt(1, 6, 8000, 16), Data(10, 12)}),
                   "unsupported sample format (format tag 1, 16-bit, 6 channels); PCM 8/16-bit "
                   "mono or stereo only"},
        RejectCase{"adpcm", Riff({Fmt(2, 1, 8000, 4, 256), Data(10, 256)}),
                   "unsupported sample format (format tag 2, 4-bit, 1 channels); PCM 8/16-bit "
                   "mono or stereo only"},
        RejectCase{"zero rate", Riff({Fmt(1, 1, 0, 16), Data(10, 2)}), "bad sample rate 0"},
        RejectCase{"bad block align", Riff({Fmt(1, 2, 8000, 16, 2), Data(10, 4)}),
                   "block align 2 does not fit 2 channels of 16 bits"},
        RejectCase{"no data", Riff({Fmt(1, 1, 8000, 16)}), "no data chunk"},
        RejectCase{"empty data", Riff({Fmt(1, 1, 8000, 16), Data(0, 2)}), "no samples"},
        RejectCase{"truncated data", Riff({Fmt(1, 1, 8000, 16), Chunk{"data", Bytes(20), 2000}}),
                   "data chunk runs past the end of the file"}),
    [](const auto& info) {
      std::string name = info.param.label;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

class WavFileTest : public AudioClipTest {
 protected:
  // Creates a folder for the running test but not the file itself, which the missing-file test
  // relies on. The test name and the fixture's address in the folder name keep tests that run side
  // by side from sharing files.
  std::string TempPath(const std::string& file) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bh-audio-" + std::string(test->name()) + "-" +
                      std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir);
    // Remembered for TearDown. A second call in the same test adds the same folder again, which is
    // harmless because remove_all accepts a path that is already gone.
    dirs_.push_back(dir);
    return (dir / file).string();
  }
  void TearDown() override {
    for (const auto& dir : dirs_)
      std::filesystem::remove_all(dir);
  }
  std::vector<std::filesystem::path> dirs_;
};

TEST_F(WavFileTest, GarbageFileGivesTheEmptyClipAndOneLine) {
  const std::string path = TempPath("garbage.wav");
  {
    // The inner scope closes the stream, so the bytes are on disk before LoadWav opens the file.
    std::ofstream out(path, std::ios::binary);
    // A fixed pattern keeps the test repeatable. It starts with byte 11, so it cannot be taken for
    // the "RIFF" tag.
    for (int i = 0; i < 997; ++i)
      out.put(static_cast<char>((i * 73 + 11) & 0xFF));
  }
  LogCapture log;
  const AudioClip clip = AudioClip::LoadWav(path);

  EXPECT_TRUE(clip.IsEmpty());
  // The warning carries the whole path, unlike a loaded clip's name, which is only the stem.
  EXPECT_EQ(log.Count("audio: '" + path + "': not a RIFF/WAVE file"), 1);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// The folder exists and the file does not, and the message must differ from the one for a file
// that was read but is not a WAV.
TEST_F(WavFileTest, MissingFileSaysItCannotRead) {
  const std::string path = TempPath("absent.wav");
  LogCapture log;
  EXPECT_TRUE(AudioClip::LoadWav(path).IsEmpty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "audio: cannot read '" + path + "'"));
}

TEST_F(WavFileTest, FileClipIsNamedAfterItsStem) {
  // Two dots show that only the last extension is removed.
  const std::string path = TempPath("door.open.wav");
  {
    const Bytes wav = Riff({Fmt(1, 1, 8000, 16), Data(400, 2)});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  const AudioClip clip = AudioClip::LoadWav(path);
  EXPECT_EQ(clip.Name(), "door.open");
  EXPECT_FLOAT_EQ(clip.Length(), 0.05f);
}

// ---- Clips from float samples ----

TEST_F(AudioClipTest, FromSamplesMeasuresFramesPerChannel) {
  // The same 3000 values are read both ways: as mono they last 3000 / 6000 = 0.5 s, as stereo they
  // form 1500 frames and last half as long.
  const std::vector<float> samples(3000, 0.25f);
  const AudioClip mono = AudioClip::FromSamples("mono", samples, 1, 6000);
  const AudioClip stereo = AudioClip::FromSamples("stereo", samples, 2, 6000);
  EXPECT_EQ(mono.Frames(), 3000);
  EXPECT_FLOAT_EQ(mono.Length(), 0.5f);
  EXPECT_EQ(stereo.Frames(), 1500);
  EXPECT_FLOAT_EQ(stereo.Length(), 0.25f);
  EXPECT_EQ(stereo.Name(), "stereo");
}

struct BadSamplesCase {
  const char* label;
  size_t count;
  int channels;
  int rate;
};

void PrintTo(const BadSamplesCase& c, std::ostream* os) {
  *os << c.label;
}

class BadSamplesTest : public AudioClipTest,
                       public ::testing::WithParamInterface<BadSamplesCase> {};

// Bad arguments must produce an empty clip and one line that repeats the values given, so the
// caller can be found.
TEST_P(BadSamplesTest, GiveTheEmptyClipAndALine) {
  const BadSamplesCase& c = GetParam();
  const std::vector<float> samples(c.count, 0.1f);
  LogCapture log;
  EXPECT_TRUE(AudioClip::FromSamples("made", samples, c.channels, c.rate).IsEmpty());
  EXPECT_EQ(log.Count(fmt::format("audio: 'made': {0} samples in {1} channels at {2} Hz is not a "
                                  "clip",
                                  c.count, c.channels, c.rate)),
            1);
}

// Nine samples divide evenly by three, so three_channels fails on the channel count itself;
// half_frame fails because 11 samples do not fill whole stereo frames.
INSTANTIATE_TEST_SUITE_P(Arguments, BadSamplesTest,
                         ::testing::Values(BadSamplesCase{"no_samples", 0, 1, 8000},
                                           BadSamplesCase{"no_channels", 10, 0, 8000},
                                           BadSamplesCase{"three_channels", 9, 3, 8000},
                                           BadSamplesCase{"zero_rate", 10, 1, 0},
                                           BadSamplesCase{"negative_rate", 10, 1, -44100},
                                           BadSamplesCase{"half_frame", 11, 2, 8000}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Identity ----

TEST_F(AudioClipTest, CopiesAreTheSameClipAndReloadsAreNot) {
  const Bytes wav = Riff({Fmt(1, 1, 8000, 16), Data(80, 2)});
  const AudioClip a = AudioClip::FromWav(wav, "a");
  const AudioClip copy = a;
  const AudioClip reload = AudioClip::FromWav(wav, "a");
  EXPECT_TRUE(copy == a);
  EXPECT_FALSE(reload == a);
  EXPECT_TRUE(AudioClip() == AudioClip());
  EXPECT_FALSE(AudioClip() == a);
}

}  // namespace
}  // namespace engine
