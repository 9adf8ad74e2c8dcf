/*
 * Checks playback state, error reports, play counts and listener position by stepping a test world
 * against a loopback device. Each test starts from an inactive object with a source on it, sets
 * the source up, activates the object and then reads the results from the source, the log, the
 * play counter or the device.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::AudioDevice;
using engine::AudioOutput;
using engine::AudioSource;

// Loopback mixing follows the world's clock, so "playing" ends exactly when the clip does.
class AudioSourceTest : public testkit::WorldTest {
 protected:
  AudioSourceTest() {
    engine::AudioClips::Clear();
    engine::AudioSystem::Install(world());
    // Inactive, so a test can still set fields such as playOnAwake before activation acts on them.
    go = MakeInactive("speaker");
    source = go->AddComponent<AudioSource>();
    source->clip = "sounds/cash";  // 0.38 s
  }
  ~AudioSourceTest() override { engine::AudioClips::Clear(); }

  // As a member it is built before the constructor body installs the audio system, and destroyed
  // before the base fixture's world.
  AudioDevice device{{.output = AudioOutput::Loopback}};
  engine::GameObject* go;
  AudioSource* source;
};

TEST_F(AudioSourceTest, PlaysItsClipUntilTheEndAndStops) {
  go->SetActive(true);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Steps(10, 0.02f);  // 0.2 s
  EXPECT_TRUE(source->isPlaying());
  Steps(15, 0.02f);  // 0.5 s: past the end
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  // No step since Play, so the clip cannot have run out: only Stop explains the silence.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeLoopAndDisable) {
  source->playOnAwake = true;
  source->loop = true;
  go->SetActive(true);
  Steps(40, 0.02f);  // 0.8 s, twice the clip
  EXPECT_TRUE(source->isPlaying());
  // A looping clip has no end of its own, so deactivation must be what stops it.
  go->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, MissingClipsAreReported) {
  go->SetActive(true);
  source->clip = "";
  source->Play();
  EXPECT_TRUE(log().Contains("audio: AudioSource on 'speaker': clip is not set"));
  source->PlayOneShot("../secret");
  EXPECT_TRUE(log().Contains("audio: '../secret' is not a clip path inside the asset root"));
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, EveryStartIsRecordedByClip) {
  // The counts are static and could hold plays from earlier tests.
  engine::AudioPlays::Clear();
  go->SetActive(true);
  source->Play();
  source->Play();
  source->PlayOneShot("sounds/tap");
  source->PlayOneShot("sounds/missing");  // unreadable: not a start
  source->clip = "";
  source->Play();
  EXPECT_EQ(engine::AudioPlays::Count("sounds/cash"), 2);
  EXPECT_EQ(engine::AudioPlays::Count("sounds/tap"), 1);
  EXPECT_EQ(engine::AudioPlays::Count("sounds/missing"), 0);
  EXPECT_EQ(engine::AudioPlays::Count(""), 0);
  engine::AudioPlays::Clear();
  EXPECT_EQ(engine::AudioPlays::Count("sounds/cash"), 0);
}

TEST_F(AudioSourceTest, ListenerFollowsItsObject) {
  engine::GameObject* ears = Make("ears");
  ears->AddComponent<engine::AudioListener>();
  ears->transform().SetPosition({3, 1, 2});
  Step();
  EXPECT_TRUE(engine::math::Equal(device.ListenerPosition(), {3, 1, 2}));
}

}  // namespace
