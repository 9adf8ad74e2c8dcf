// Voices: the same behaviour on every output (null back end, loopback, silent), playback
// that follows the clock (loopback and silent), and what a loopback mix actually hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_voice.h"
#include "engine/log/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using audio_test::RenderPeaks;
using audio_test::Sine;

// gtest builds the test's name from this string, so it must be unique per output and hold just
// letters, digits and underscores.
std::string OutputLabel(const ::testing::TestParamInfo<AudioOutput>& info) {
  return AudioOutputName(info.param);
}

// ---- Every output ----

class VoiceTest : public ::testing::TestWithParam<AudioOutput> {
 protected:
  // The fixture builds the device before the test body runs and destroys it afterwards, so a voice
  // local to a test lives and dies while the device exists.
  AudioDevice device_{{.output = GetParam()}};
  // Long enough that a real-time mix cannot finish it during a test.
  AudioClip long_ = Sine(30.0f);
};

TEST_P(VoiceTest, StartsWithDefaultSettings) {
  AudioVoice voice;
  EXPECT_TRUE(voice.Clip().IsEmpty());
  EXPECT_EQ(voice.Volume(), 1.0f);
  EXPECT_FALSE(voice.Loop());
  EXPECT_FALSE(voice.Mute());
  EXPECT_FALSE(voice.Spatial());
  EXPECT_EQ(voice.Position(), Vector3(0, 0, 0));
  EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(VoiceTest, PlayReportsPlayingAndStopStops) {
  AudioVoice voice;
  voice.SetClip(long_);
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
  voice.Stop();
  EXPECT_FALSE(voice.IsPlaying());
  // Exactly zero, because Stop rewinds the clip instead of holding its place as a pause would.
  EXPECT_EQ(voice.Time(), 0.0f);
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
}

// Covers both ways of having nothing to play: Play with no clip set, and a one-shot given an empty
// clip. Neither may leave the voice reporting that it plays.
TEST_P(VoiceTest, WithoutAClipNothingPlays) {
  AudioVoice voice;
  voice.Play();
  voice.PlayOneShot(AudioClip());
  EXPECT_FALSE(voice.IsPlaying());
}

// Setting another clip ends the old playback and does not carry it over to the new clip; that one
// sounds only after its own Play.
TEST_P(VoiceTest, ChangingTheClipStopsIt) {
  AudioVoice voice;
  voice.SetClip(long_);
  voice.Play();
  const AudioClip other = Sine(60.0f);
  voice.SetClip(other);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Clip(), other);
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
}

TEST_P(VoiceTest, MuteKeepsPlaying) {
  AudioVoice voice;
  voice.SetClip(long_);
  voice.SetMute(true);
  voice.Play();
  EXPECT_TRUE(voice.Mute());
  EXPECT_TRUE(voice.IsPlaying());
  voice.SetMute(false);
  EXPECT_TRUE(voice.IsPlaying());
}

TEST_P(VoiceTest, LoopFlagReadsBackWhilePlaying) {
  AudioVoice voice;
  voice.SetClip(long_);
  voice.SetLoop(true);
  voice.Play();
  EXPECT_TRUE(voice.Loop());
  voice.SetLoop(false);
  EXPECT_FALSE(voice.Loop());
  EXPECT_TRUE(voice.IsPlaying());
}

// The getter returns the clamped value, not the one given, so 1.7 reads back as 1. Exact
// comparison works because the kept values are the bounds themselves or 0.25, which a float holds
// exactly.
TEST_P(VoiceTest, VolumeIsClampedToZeroToOne) {
  const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f},
                                           {1.0f, 1.0f},  {1.7f, 1.0f}, {1e9f, 1.0f}};
  AudioVoice voice;
  for (const auto& [given, kept] : cases) {
    voice.SetVolume(given);
    EXPECT_EQ(voice.Volume(), kept) << "given " << given;
  }
}

TEST_P(VoiceTest, OneShotPlaysOverTheClipAndStopEndsBoth) {
  AudioVoice voice;
  voice.SetClip(long_);
  voice.Play();
  voice.PlayOneShot(long_, 0.5f);
  EXPECT_TRUE(voice.IsPlaying());
  voice.Stop();
  EXPECT_FALSE(voice.IsPlaying());

  // The clip is still set after Stop but is not restarted, so the one-shot is all that can make
  // IsPlaying true here.
  voice.PlayOneShot(long_);
  EXPECT_TRUE(voice.IsPlaying()) << "a one-shot alone counts as playing";
  EXPECT_EQ(voice.Time(), 0.0f) << "Time() is the clip's, which does not play";
}

TEST_P(VoiceTest, ManyOneShotsAtOnceStayWithinThePool) {
  // 50 voices × 12 one-shots would need 600 sources, past OpenAL Soft's 256, unless each voice
  // keeps to its pool of kMaxOneShots.
  static_assert(50 * AudioVoice::kMaxOneShots < 256);
  std::vector<AudioVoice> voices(50);
  // Made after the voices and before the loop, so it captures what the one-shots log.
  LogCapture log;
  for (AudioVoice& voice : voices) {
    // Three times the pool's size, so each voice has to reuse its sources. With a pool of 4, 12
    // one-shots per voice still need at most 50 × 4 = 200 sources, and no shortage is logged.
    for (int i = 0; i < 3 * AudioVoice::kMaxOneShots; ++i)
      voice.PlayOneShot(long_);
  }
  EXPECT_TRUE(voices.back().IsPlaying());
  EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
}

TEST_P(VoiceTest, MovedVoiceKeepsPlaying) {
  AudioVoice voice;
  voice.SetClip(long_);
  voice.SetVolume(0.5f);
  voice.Play();
  AudioVoice moved = std::move(voice);
  EXPECT_TRUE(moved.IsPlaying());
  EXPECT_EQ(moved.Volume(), 0.5f);
  // The target of the move assignment is itself playing, so the assignment has to replace a live
  // playback, not just fill an idle voice.
  AudioVoice other;
  other.SetClip(Sine(30.0f));
  other.Play();
  other = std::move(moved);
  EXPECT_TRUE(other.IsPlaying());
  EXPECT_EQ(other.Clip(), long_);
}

// The tests above do not move the clock, which lets them run on the real-time output as well as on
// the two clocked ones.
INSTANTIATE_TEST_SUITE_P(Outputs, VoiceTest,
                         ::testing::Values(AudioOutput::Null, AudioOutput::Loopback,
                                           AudioOutput::None),
                         OutputLabel);

// ---- Outputs whose playback follows the caller's clock ----

class ClockedVoiceTest : public ::testing::TestWithParam<AudioOutput> {
 protected:
  AudioDevice device_{{.output = GetParam()}};
  AudioClip half_ = Sine(0.5f);
};

TEST_P(ClockedVoiceTest, ClipEndsAfterItsLength) {
  AudioVoice voice;
  voice.SetClip(half_);
  voice.Play();
  device_.Advance(0.25);
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_NEAR(voice.Time(), 0.25f, 0.01f);
  // 0.25 + 0.3 = 0.55 s, just past the 0.5 s clip. A clip that ends by itself reads time 0 again,
  // as after Stop.
  device_.Advance(0.3);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Time(), 0.0f);
}

TEST_P(ClockedVoiceTest, LoopingClipPlaysOnAndWraps) {
  AudioVoice voice;
  voice.SetClip(half_);
  voice.SetLoop(true);
  voice.Play();
  // 1.3 s is two full passes of 0.5 s and 0.3 s of a third; Time reports the place within the
  // pass, not the total played.
  device_.Advance(1.3);
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_NEAR(voice.Time(), 0.3f, 0.01f);
}

TEST_P(ClockedVoiceTest, EndingTheLoopFinishesThePassUnderway) {
  AudioVoice voice;
  voice.SetClip(half_);
  voice.SetLoop(true);
  voice.Play();
  // 1.2 s is 0.2 s into the third pass, which leaves 0.3 s once looping is switched off. The next
  // step of 0.25 s stays inside that rest, and the further 0.1 s runs past it.
  device_.Advance(1.2);
  voice.SetLoop(false);
  EXPECT_TRUE(voice.IsPlaying());
  device_.Advance(0.25);
  EXPECT_TRUE(voice.IsPlaying());
  device_.Advance(0.1);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(ClockedVoiceTest, PlayRestartsFromTheBeginning) {
  AudioVoice voice;
  voice.SetClip(half_);
  voice.Play();
  device_.Advance(0.4);
  // Without the restart the two steps would add up to 0.8 s, and the 0.5 s clip would be over by
  // the last check.
  voice.Play();
  EXPECT_LT(voice.Time(), 0.01f);
  device_.Advance(0.4);
  EXPECT_TRUE(voice.IsPlaying()) << "0.4 s into the restarted clip";
}

// Mute affects what is heard, not the playing position: the clip has 0.05 s left at 0.45 s and is
// over at 0.55 s.
TEST_P(ClockedVoiceTest, MutedClipStillEndsOnTime) {
  AudioVoice voice;
  voice.SetClip(half_);
  voice.SetMute(true);
  voice.Play();
  device_.Advance(0.45);
  EXPECT_TRUE(voice.IsPlaying());
  device_.Advance(0.1);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(ClockedVoiceTest, OneShotEndsAfterItsLength) {
  AudioVoice voice;
  voice.PlayOneShot(Sine(0.2f));
  device_.Advance(0.15);
  EXPECT_TRUE(voice.IsPlaying());
  device_.Advance(0.1);
  EXPECT_FALSE(voice.IsPlaying());
}

// The fillers start at 0.1 s and end at 0.4 s, and the extra one-shot runs from 0.2 s to 0.3 s. At
// the final check, 0.6 s, only the first could still be playing, as it would last until 1.0 s.
// Silence therefore shows that the extra one replaced it and not a shorter one.
TEST_P(ClockedVoiceTest, OneShotBeyondThePoolRestartsTheOldest) {
  AudioVoice voice;
  voice.PlayOneShot(Sine(1.0f));  // the oldest, and the longest
  device_.Advance(0.1);
  for (int i = 1; i < AudioVoice::kMaxOneShots; ++i)
    voice.PlayOneShot(Sine(0.3f));
  device_.Advance(0.1);
  voice.PlayOneShot(Sine(0.1f));  // takes over the first one's source
  device_.Advance(0.4);
  EXPECT_FALSE(voice.IsPlaying()) << "the long first one-shot should have been cut";
}

// The pool is filled at 0 s with sounds that end at 0.3 s. The extra one starts at 0.2 s and lasts
// until 0.5 s, so at 0.4 s it is the only one that can keep the voice playing.
TEST_P(ClockedVoiceTest, OneShotBeyondThePoolIsNotDropped) {
  AudioVoice voice;
  for (int i = 0; i < AudioVoice::kMaxOneShots; ++i)
    voice.PlayOneShot(Sine(0.3f));
  device_.Advance(0.2);
  voice.PlayOneShot(Sine(0.3f));
  device_.Advance(0.2);
  EXPECT_TRUE(voice.IsPlaying()) << "the latest one-shot has 0.1 s to go";
}

TEST_P(ClockedVoiceTest, GeneratedSoundPlaysForItsLength) {
  const AudioClip cash = AudioClip::LoadWav(audio_test::SoundPath("cash.wav"));
  ASSERT_FALSE(cash.IsEmpty());
  AudioVoice voice;
  voice.SetClip(cash);
  voice.Play();
  // Checks 0.02 s before the end and then 0.02 s after it, so the file's real length is used
  // without demanding an exact end.
  device_.Advance(cash.Length() - 0.02);
  EXPECT_TRUE(voice.IsPlaying());
  device_.Advance(0.04);
  EXPECT_FALSE(voice.IsPlaying());
}

// The null back end is left out because its playback runs in real time and does not follow
// Advance.
INSTANTIATE_TEST_SUITE_P(Outputs, ClockedVoiceTest,
                         ::testing::Values(AudioOutput::Loopback, AudioOutput::None), OutputLabel);

// ---- What the loopback mix hears ----

class HeardVoiceTest : public ::testing::Test {
 protected:
  // The first ~3 ms of a start fade in; measure past them.
  audio_test::Peaks Hear(double seconds = 0.1) {
    // The result is dropped on purpose. Rendering moves playback on, so a default call uses up
    // 0.11 s of the clip; a test that listens often must stay within the 5 s of the tone.
    RenderPeaks(device_, 0.01);
    return RenderPeaks(device_, seconds);
  }

  AudioDevice device_{{.output = AudioOutput::Loopback}};
  AudioClip tone_ = Sine(5.0f, 0.5f, 44100);
};

TEST_F(HeardVoiceTest, PlayingClipIsHeardAndStoppedClipIsNot) {
  AudioVoice voice;
  voice.SetClip(tone_);
  // Exactly zero, since nothing has been played yet. After a stop or mute the tests allow a tiny
  // remainder instead.
  EXPECT_EQ(Hear().Max(), 0.0f);
  voice.Play();
  EXPECT_GT(Hear().Max(), 0.2f);
  voice.Stop();
  // An extra, unchecked listen lets the tail of the old level pass before the next measurement.
  // The tests below do the same after changing a voice that is sounding.
  Hear();
  EXPECT_LT(Hear().Max(), 1e-6f);
}

TEST_F(HeardVoiceTest, MuteSilencesWithoutStopping) {
  AudioVoice voice;
  voice.SetClip(tone_);
  voice.Play();
  // Levels are compared with one measured earlier in the same test, so the checks do not depend on
  // the overall gain of the mix.
  const float loud = Hear().Max();
  voice.SetMute(true);
  Hear();
  EXPECT_LT(Hear().Max(), 1e-6f);
  EXPECT_TRUE(voice.IsPlaying());
  voice.SetMute(false);
  Hear();
  EXPECT_NEAR(Hear().Max(), loud, loud * 0.02f);
}

TEST_F(HeardVoiceTest, VolumeScalesTheLevelWithinZeroToOne) {
  const std::pair<float, float> cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {0.25f, 0.25f},
                                           {1.8f, 1.0f}, {0.0f, 0.0f}, {-2.0f, 0.0f}};
  AudioVoice voice;
  voice.SetClip(tone_);
  voice.Play();
  const float full = Hear().Max();
  // Stops the test if the reference is nearly silent, as the ratios below would then mean nothing.
  ASSERT_GT(full, 0.2f);
  for (const auto& [volume, ratio] : cases) {
    voice.SetVolume(volume);
    Hear();
    // The tolerance is a share of the full level, not of the expected one, which would be zero for
    // the silent cases.
    EXPECT_NEAR(Hear().Max(), full * ratio, full * 0.02f) << "volume " << volume;
  }
}

TEST_F(HeardVoiceTest, PitchChangesHowFastTheClipPlays) {
  // A 0.2 s clip: at pitch 2 it is over after 0.15 s of mixing, at pitch 1 it is not.
  for (const auto& [pitch, playing] : {std::pair{1.0f, true}, {2.0f, false}, {4.0f, false}}) {
    AudioVoice voice;
    voice.SetClip(Sine(0.2f, 0.5f, 44100));
    voice.SetPitch(pitch);
    // Pitch is capped at 2, so the case of 4 plays at double speed too and the 0.2 s clip ends
    // after 0.1 s.
    EXPECT_EQ(voice.Pitch(), std::min(pitch, 2.0f));
    voice.Play();
    RenderPeaks(device_, 0.15);
    EXPECT_EQ(voice.IsPlaying(), playing) << "pitch " << pitch;
  }
}

TEST_F(HeardVoiceTest, OneShotLevelIsVolumeTimesScale) {
  struct Case {
    float volume, scale, ratio;
  };
  // The limit applies to the product, not to the scale alone: 0.5 × 3 = 1.5 is heard at 1, where a
  // scale cut to 1 first would give 0.5. A negative scale is silent.
  const Case cases[] = {{1, 1, 1}, {1, 0.5f, 0.5f}, {0.5f, 0.5f, 0.25f}, {0.5f, 3, 1}, {1, -1, 0}};
  AudioVoice reference;
  reference.PlayOneShot(tone_);
  const float full = Hear().Max();
  // The reference must end here, or its tone would add to every level measured below. The voices
  // in the loop end with their iteration for the same reason.
  reference.Stop();
  ASSERT_GT(full, 0.2f);
  for (const Case& c : cases) {
    AudioVoice voice;
    voice.SetVolume(c.volume);
    voice.PlayOneShot(tone_, c.scale);
    EXPECT_NEAR(Hear().Max(), full * c.ratio, full * 0.02f)
        << "volume " << c.volume << " scale " << c.scale;
  }
}

TEST_F(HeardVoiceTest, OneShotAddsToThePlayingClip) {
  AudioVoice voice;
  voice.SetClip(tone_);
  voice.Play();
  const float alone = Hear().Max();
  voice.PlayOneShot(Sine(5.0f, 0.5f, 44100, 660.0f));
  // Two tones made at the same strength could reach twice the level of one, but their peaks need
  // not coincide, so 1.5 times is enough.
  EXPECT_GT(Hear().Max(), alone * 1.5f);
  voice.SetMute(true);
  Hear();
  EXPECT_LT(Hear().Max(), 1e-6f) << "mute covers the one-shots";
}

TEST_F(HeardVoiceTest, RunningOutOfSourcesSaysSoOnceAndFollowsTheClock) {
  // OpenAL Soft allows 256 sources per device by default.
  const AudioClip clip = Sine(0.5f);
  // At least 44 of the 300 voices get no source. They must still report playing, and must end once
  // the clock passes the clip's 0.5 s, just like those that are heard.
  std::vector<AudioVoice> voices(300);
  LogCapture log;
  for (AudioVoice& voice : voices) {
    voice.SetClip(clip);
    voice.Play();
  }
  EXPECT_EQ(log.Count("audio: out of sources, further sounds follow the clock silently"), 1);
  // Together with the count above, this shows that the shortage is reported once and that nothing
  // else is logged.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(
      std::all_of(voices.begin(), voices.end(), [](const AudioVoice& v) { return v.IsPlaying(); }));
  device_.Advance(0.6);
  EXPECT_TRUE(std::none_of(voices.begin(), voices.end(),
                           [](const AudioVoice& v) { return v.IsPlaying(); }));
}

TEST_F(HeardVoiceTest, VoiceMadeBeforeTheClipStillSounds) {
  AudioVoice voice;
  voice.SetVolume(0.5f);
  voice.SetClip(tone_);
  voice.Play();
  const float half = Hear().Max();
  voice.SetVolume(1);
  // No extra listen is needed when the level rises, because a quieter leftover cannot lift the
  // measured maximum.
  EXPECT_NEAR(Hear().Max(), half * 2, half * 0.05f);
}

struct PanCase {
  const char* label;
  bool spatial;
  Vector3 source;
  Vector3 listener;
  float listenerYawDegrees;
  int side;  // -1 left louder, +1 right louder, 0 even
};

// gtest finds this through the parameter's namespace and prints the label in failures instead of
// the raw bytes of the struct.
void PrintTo(const PanCase& c, std::ostream* os) {
  *os << c.label;
}

// HeardVoiceTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PanTest : public HeardVoiceTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanTest, SourceIsHeardOnItsSide) {
  const PanCase& c = GetParam();
  // What counts is the source's place relative to the listener: a source at x = 3 heard from x = 6
  // lies at -3, on the left when the listener is not turned.
  device_.SetListenerPosition(c.listener);
  device_.SetListenerRotation(glm::angleAxis(glm::radians(c.listenerYawDegrees), Vector3(0, 1, 0)));
  AudioVoice voice;
  voice.SetClip(tone_);
  voice.SetSpatial(c.spatial);
  voice.SetPosition(c.source);
  voice.Play();
  const audio_test::Peaks peaks = Hear();
  // Guards the even cases, where two silent channels would otherwise pass as equal. The limit is
  // low because distance weakens a spatial sound.
  ASSERT_GT(peaks.Max(), 0.05f);
  if (c.side > 0) {
    EXPECT_GT(peaks.right, peaks.left * 2) << peaks.left << " " << peaks.right;
  } else if (c.side < 0) {
    EXPECT_GT(peaks.left, peaks.right * 2) << peaks.left << " " << peaks.right;
  } else {
    EXPECT_NEAR(peaks.left, peaks.right, peaks.Max() * 0.02f);
  }
}

// The flat case repeats the placement of the first one with only the spatial flag changed, so the
// even result comes from that flag.
INSTANTIATE_TEST_SUITE_P(
    Placements, PanTest,
    ::testing::Values(PanCase{"right", true, {3, 0, 0}, {0, 0, 0}, 0, +1},
                      PanCase{"left", true, {-3, 0, 0}, {0, 0, 0}, 0, -1},
                      PanCase{"ahead", true, {0, 0, 3}, {0, 0, 0}, 0, 0},
                      PanCase{"right_when_turned_round", true, {3, 0, 0}, {0, 0, 0}, 180, -1},
                      // Turning +90° about y faces +x, which puts +z on the left.
                      PanCase{"ahead_when_turned_right", true, {0, 0, 3}, {0, 0, 0}, 90, -1},
                      PanCase{"left_of_moved_listener", true, {3, 0, 0}, {6, 0, 0}, 0, -1},
                      PanCase{"flat_ignores_position", false, {3, 0, 0}, {0, 0, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HeardVoiceTest, SpatialSoundFadesWithDistance) {
  AudioVoice voice;
  voice.SetClip(tone_);
  voice.SetSpatial(true);
  // Both positions lie straight ahead, so moving from 2 to 8 changes the distance and not the
  // direction.
  voice.SetPosition({0, 0, 2});
  voice.Play();
  const float near = Hear().Max();
  voice.SetPosition({0, 0, 8});
  Hear();
  EXPECT_LT(Hear().Max(), near * 0.5f);
  voice.SetSpatial(false);
  Hear();
  // The voice is still at distance 8, yet it is louder than it was at 2: without the spatial flag
  // distance no longer weakens it.
  EXPECT_GT(Hear().Max(), near);
}

TEST_F(HeardVoiceTest, StereoClipKeepsItsChannelsApart) {
  // One second of interleaved stereo. The loop writes the even indices, which are the left
  // channel, and the right channel keeps its initial zeros; i / 2 is the frame number.
  std::vector<float> samples(2 * 44100);
  for (size_t i = 0; i < samples.size(); i += 2) {
    samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i / 2) / 44100);
  }
  const AudioClip leftOnly = AudioClip::FromSamples("left", samples, 2, 44100);
  AudioVoice voice;
  voice.SetClip(leftOnly);
  voice.Play();
  const audio_test::Peaks peaks = Hear();
  EXPECT_GT(peaks.left, 0.2f);
  EXPECT_LT(peaks.right, peaks.left * 0.1f);
}

TEST_F(HeardVoiceTest, GeneratedSoundIsHeardAtItsLevelForItsLength) {
  const AudioClip pickup = AudioClip::LoadWav(audio_test::SoundPath("pickup.wav"));
  ASSERT_FALSE(pickup.IsEmpty());
  AudioVoice voice;
  voice.PlayOneShot(pickup);
  // Renders the whole length from the very start instead of using Hear, so the peak is found
  // wherever it lies in the sound and playback ends up at the clip's end. The next 0.01 s carries
  // it past.
  EXPECT_GT(RenderPeaks(device_, pickup.Length()).Max(), 0.2f);
  RenderPeaks(device_, 0.01);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_LT(RenderPeaks(device_, 0.05).Max(), 1e-6f);
}

}  // namespace
}  // namespace engine
