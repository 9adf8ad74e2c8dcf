// Opening each output, the process-wide current device, the listener, the loopback clock, and
// silent running when no device opens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_voice.h"
#include "engine/log/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

// OpenAL Soft picks its back ends at its first use in a process: open the null one first, as
// the headless runner does, whatever order the tests run in.
class NullBackEndFirst : public ::testing::Environment {
 public:
  // The device is a temporary that closes again when SetUp returns, so the first test still finds
  // no current device.
  void SetUp() override { AudioDevice device({.output = AudioOutput::Null}); }
};

// Runs during static initialization, before main starts the tests. GoogleTest takes ownership of
// the environment and deletes it; the variable exists only so that the call is made.
[[maybe_unused]] const auto* const kNullBackEndFirst =
    ::testing::AddGlobalTestEnvironment(new NullBackEndFirst);

// The capture opens before the device, so the line logged on opening is recorded and can be
// checked.
TEST(AudioDeviceTest, NullBackEndOpensWithoutASoundCard) {
  LogCapture log;
  AudioDevice device({.output = AudioOutput::Null});

  EXPECT_FALSE(device.IsSilent());
  EXPECT_EQ(device.Output(), AudioOutput::Null);
  EXPECT_FALSE(device.Name().empty());
  ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text, "audio: null output on '" + device.Name() + "'");
  // Only a loopback device mixes on request. Here the rate is 0 and Render delivers no frames,
  // even with room for 32.
  EXPECT_EQ(device.RenderRate(), 0);
  std::vector<float> out(64);
  EXPECT_EQ(device.Render(out), 0);
}

TEST(AudioDeviceTest, LoopbackOpensAtTheAskedRate) {
  AudioDevice device({.output = AudioOutput::Loopback, .loopbackRate = 22050});
  EXPECT_FALSE(device.IsSilent());
  EXPECT_EQ(device.Output(), AudioOutput::Loopback);
  EXPECT_EQ(device.RenderRate(), 22050);
}

// The constructor registers the device and the destructor clears it, which the inner scopes check
// in turn. A device running silent counts as current too.
TEST(AudioDeviceTest, CurrentIsTheLivingDevice) {
  EXPECT_EQ(AudioDevice::Current(), nullptr);
  {
    AudioDevice device({.output = AudioOutput::Null});
    EXPECT_EQ(AudioDevice::Current(), &device);
  }
  EXPECT_EQ(AudioDevice::Current(), nullptr);
  {
    AudioDevice silent({.output = AudioOutput::None});
    EXPECT_EQ(AudioDevice::Current(), &silent);
  }
  EXPECT_EQ(AudioDevice::Current(), nullptr);
}

TEST(AudioDeviceTest, ListenerReadsBackOnEveryOutput) {
  for (AudioOutput output : {AudioOutput::Null, AudioOutput::Loopback, AudioOutput::None}) {
    // Names the output in any failure message, since the same checks run for all three.
    SCOPED_TRACE(AudioOutputName(output));
    AudioDevice device({.output = output});
    EXPECT_EQ(device.ListenerPosition(), Vector3(0, 0, 0));
    const Quaternion turned = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
    device.SetListenerPosition({1, 2, 3});
    device.SetListenerRotation(turned);
    EXPECT_EQ(device.ListenerPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(device.ListenerRotation(), turned);
  }
}

// The buffer is interleaved stereo, so 2 × 400 floats hold 400 frames, and 400 / 8000 moves the
// clock by 0.05 s. Render and Advance both drive this one clock.
TEST(AudioDeviceTest, LoopbackClockFollowsRenderedFrames) {
  AudioDevice device({.output = AudioOutput::Loopback, .loopbackRate = 8000});
  std::vector<float> out(2 * 400);
  EXPECT_EQ(device.Render(out), 400);
  EXPECT_DOUBLE_EQ(device.Time(), 0.05);
  device.Advance(0.5);
  EXPECT_DOUBLE_EQ(device.Time(), 0.55);
  // Fractions of a frame carry over instead of being lost.
  for (int i = 0; i < 3; ++i)
    device.Advance(1.0 / 24000);
  // Each step of 1/24000 s is a third of a frame at 8000 Hz, so three steps make one whole frame.
  // Rounding each step down would leave the clock at 0.55.
  EXPECT_DOUBLE_EQ(device.Time(), 0.55 + 1.0 / 8000);
}

// Zero and negative steps must leave the clock alone; simply adding the -1 would bring it to
// -0.75.
TEST(AudioDeviceTest, AdvanceIgnoresTimeThatDoesNotMoveForward) {
  for (AudioOutput output : {AudioOutput::Null, AudioOutput::Loopback, AudioOutput::None}) {
    SCOPED_TRACE(AudioOutputName(output));
    AudioDevice device({.output = output});
    device.Advance(0.25);
    device.Advance(0);
    device.Advance(-1);
    EXPECT_NEAR(device.Time(), 0.25, 1e-4);
  }
}

// ---- Silent running ----

struct SilentCase {
  const char* label;
  AudioDeviceSettings settings;
  // A device that failed to open is a Warning, while output switched off on request is only Info.
  LogLevel level;
  const char* line;
};

void PrintTo(const SilentCase& c, std::ostream* os) {
  *os << c.label;
}

class SilentDeviceTest : public ::testing::TestWithParam<SilentCase> {};

// Voices and clips must keep working as plain state when there is no output, so game code needs no
// special case. The capture surrounds the device's whole life, which proves that none of these
// calls, nor the destructor, logs a second line.
TEST_P(SilentDeviceTest, SaysSoOnceAndEveryCallIsPlainState) {
  const SilentCase& c = GetParam();
  LogCapture log;
  {
    AudioDevice device(c.settings);
    EXPECT_TRUE(device.IsSilent());
    EXPECT_EQ(device.Output(), AudioOutput::None);
    EXPECT_EQ(device.Name(), "");
    EXPECT_EQ(AudioDevice::Current(), &device);

    device.SetListenerPosition({4, 0, 4});
    device.SetListenerRotation(glm::angleAxis(1.0f, Vector3(0, 1, 0)));
    // Filled with 0.5 beforehand to show that Render leaves the buffer untouched instead of
    // writing silence into it.
    std::vector<float> out(64, 0.5f);
    EXPECT_EQ(device.Render(out), 0);
    EXPECT_EQ(out[0], 0.5f);

    const AudioClip clip = audio_test::Sine(0.5f);
    const AudioClip file = AudioClip::LoadWav(audio_test::SoundPath("tap.wav"));
    EXPECT_FLOAT_EQ(clip.Length(), 0.5f);
    EXPECT_EQ(file.Name(), "tap");
    EXPECT_GT(file.Length(), 0.0f);

    AudioVoice voice;
    voice.SetClip(clip);
    // Above the allowed range on purpose; it must read back as 1.
    voice.SetVolume(3);
    voice.SetMute(true);
    voice.SetSpatial(true);
    voice.SetPosition({1, 0, 0});
    voice.SetLoop(true);
    EXPECT_EQ(voice.Volume(), 1.0f);
    EXPECT_TRUE(voice.Mute());
    EXPECT_TRUE(voice.Spatial());
    EXPECT_TRUE(voice.Loop());
    EXPECT_EQ(voice.Clip(), clip);

    voice.Play();
    EXPECT_TRUE(voice.IsPlaying());
    // Two seconds is four times the clip's 0.5 s, so only looping can keep the voice playing.
    device.Advance(2);
    EXPECT_TRUE(voice.IsPlaying());
    voice.SetLoop(false);
    voice.PlayOneShot(file, 0.5f);
    // With looping off, one second is enough for both the main clip and the short one-shot to run
    // out, so neither keeps the voice playing.
    device.Advance(1);
    EXPECT_FALSE(voice.IsPlaying());
    voice.Play();
    voice.Stop();
    EXPECT_FALSE(voice.IsPlaying());
  }
  ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(log.Lines()[0].level, c.level);
  EXPECT_EQ(log.Lines()[0].text, c.line);
}

// Two rows fail to open, through an unknown name and a zero rate, and one asks for no output. All
// three end up with Output() equal to None, and only the log line tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Outputs, SilentDeviceTest,
    ::testing::Values(
        // The null back end refuses any device name but its own: a real failed open.
        SilentCase{"NoSuchDevice",
                   {.output = AudioOutput::Null, .deviceName = "no such sound device"},
                   LogLevel::Warning,
                   "audio: no sound device, running silent"},
        SilentCase{"LoopbackAtNoRate",
                   {.output = AudioOutput::Loopback, .loopbackRate = 0},
                   LogLevel::Warning,
                   "audio: no sound device, running silent"},
        SilentCase{"OutputOff",
                   {.output = AudioOutput::None},
                   LogLevel::Info,
                   "audio: sound output off, running silent"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Objects that outlive their device ----

TEST(AudioDeviceTest, VoiceAndClipOutlivingTheDeviceTurnSilent) {
  // Held in an optional so that the device can be destroyed and replaced while the voice and the
  // clip stay in scope.
  std::optional<AudioDevice> device(std::in_place,
                                    AudioDeviceSettings{.output = AudioOutput::Loopback});
  AudioClip clip = audio_test::Sine(1.0f);
  AudioVoice voice;
  voice.SetClip(clip);
  voice.SetLoop(true);
  voice.Play();
  // Adds a one-shot so that both kinds of playback are running when the device goes away.
  voice.PlayOneShot(clip);
  ASSERT_TRUE(voice.IsPlaying());

  device.reset();  // OpenAL frees the source and buffer; the owners must not touch them again
  EXPECT_FALSE(voice.IsPlaying());
  // With no device, Play has no effect and the voice stays at time 0; the setter must still be
  // callable.
  voice.Play();
  voice.SetVolume(0.5f);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Time(), 0.0f);

  // A new device gives the voice a fresh source; the old clip has no buffer there, so it is
  // followed on the clock without sound.
  device.emplace(AudioDeviceSettings{.output = AudioOutput::Loopback});
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_EQ(audio_test::RenderPeaks(*device, 0.1).Max(), 0.0f);

  // Made while the new device is open, so it can be heard. The same voice now gives a peak above
  // 0.1, which shows that the earlier silence came from the old clip and not from the voice.
  const AudioClip fresh = audio_test::Sine(1.0f);
  voice.SetClip(fresh);
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_GT(audio_test::RenderPeaks(*device, 0.1).Max(), 0.1f);
}

TEST(AudioDeviceTest, ClipMadeBeforeAnyDeviceIsFollowedSilently) {
  const AudioClip early = audio_test::Sine(0.25f);
  EXPECT_FLOAT_EQ(early.Length(), 0.25f);

  AudioDevice device({.output = AudioOutput::Loopback});
  AudioVoice voice;
  voice.SetClip(early);
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
  // RenderPeaks also moves the clock, to 0.2 s of the 0.25 s clip, so the voice is still playing.
  // The further 0.1 s takes it to 0.3 s, past the end.
  EXPECT_EQ(audio_test::RenderPeaks(device, 0.2).Max(), 0.0f);
  EXPECT_TRUE(voice.IsPlaying());
  device.Advance(0.1);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioDeviceTest, WithoutADeviceNothingPlays) {
  // Depends on earlier tests having destroyed their devices; one left open would make the checks
  // below meaningless.
  ASSERT_EQ(AudioDevice::Current(), nullptr);
  AudioVoice voice;
  voice.SetClip(audio_test::Sine(1.0f));
  // A looping clip has no end, so a false IsPlaying means that it never started, not that it ran
  // out.
  voice.SetLoop(true);
  voice.Play();
  voice.PlayOneShot(audio_test::Sine(1.0f));
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Time(), 0.0f);
}

}  // namespace
}  // namespace engine
