/*
 * Exercises the game's sound from pooled sources up to the buttons that switch it off. Tests call
 * static functions such as AudioManager::PlayClip, which hand out a source from a pool per clip
 * type, or go through sound events that remember the source they were given. Stepping the world
 * lets clips run out and their sources become idle again. The switches live in static flags and in
 * the key-value store, so the fixture starts with an empty store and puts the sound flag back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/shell/audio_manager.h"
#include "game/shell/audio_player.h"
#include "game/shell/game_sounds.h"
#include "game/shell/hyper_audio_event.h"
#include "game/shell/setting.h"
#include "tests/support/world_fixture.h"

using engine::Store;

namespace {

// Loopback mixing follows the world's clock, so a clip ends exactly when its length has passed.
class AudioTest : public testkit::WorldTest {
 protected:
  AudioTest() {
    // The store and the clip cache are global, so they are replaced and emptied before any
    // component can read them. The audio system goes in before the listener and the manager are
    // made.
    Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::AudioClips::Clear();
    engine::AudioSystem::Install(world());
    Make("listener")->AddComponent<engine::AudioListener>();
    manager = Make("audio")->AddComponent<AudioManager>();
  }
  ~AudioTest() override {
    // The world is dropped here by hand because device, a member of this class, is destroyed
    // before the base class members. Left to the base, the audio components would outlive their
    // device.
    world_.reset();
    engine::AudioClips::Clear();
    // One test switches sound off, and this static flag would silence the tests that run after it
    // in the same process.
    Setting::isSoundOn = true;
  }

  size_t SfxSources() {
    AudioSourcePool* pool = manager->PoolOf(ClipType::sfx);
    // A pool is created on the first clip of its type, so before that there is none and the count
    // is 0.
    return pool ? pool->SourceCount() : 0;
  }

  engine::AudioDevice device{{.output = engine::AudioOutput::Loopback}};
  AudioManager* manager = nullptr;
};

TEST_F(AudioTest, PoolsGrowOnlyWhileEverySourceIsBusy) {
  // No frame runs between the three calls, so no source is free again and each clip needs its own.
  for (const char* clip : {"sounds/cash", "sounds/tap", "sounds/pickup"})
    EXPECT_NE(AudioManager::PlayClip(clip, ClipType::sfx, 1, false), nullptr);
  EXPECT_EQ(SfxSources(), 3u);
  EXPECT_EQ(manager->PoolOf(ClipType::music), nullptr);
  ASSERT_NE(world().Find("sfx"), nullptr);
  EXPECT_EQ(world().Find("sfx")->transform().parent(), &manager->transform());

  // Sixty frames make 1.2 s. The next clip must then reuse an idle source, with its clip and
  // volume overwritten.
  Steps(60, 0.02f);  // all three have ended
  engine::AudioSource* again = AudioManager::PlayClip("sounds/build", ClipType::sfx, 0.5f, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SfxSources(), 3u);
  EXPECT_EQ(again->clip, "sounds/build");
  EXPECT_FLOAT_EQ(again->volume, 0.5f);
}

TEST_F(AudioTest, StopSourceReturnsLoopingSourcesOnlyAndSecondManagersLeave) {
  engine::AudioSource* shot = AudioManager::PlayClip("sounds/cash", ClipType::sfx, 1, false);
  AudioManager::StopSource(ClipType::sfx, shot);
  EXPECT_TRUE(shot->isPlaying());  // one-shots are left to finish

  // The one-shot is still playing, so the loop gets a second source. Once stopped, that source
  // serves the next clip and the count stays at 2.
  engine::AudioSource* hum = AudioManager::PlayClip("sounds/tap", ClipType::sfx, 1, true);
  AudioManager::StopSource(ClipType::sfx, hum);
  EXPECT_FALSE(hum->isPlaying());
  EXPECT_EQ(AudioManager::PlayClip("sounds/pickup", ClipType::sfx, 1, false), hum);
  EXPECT_EQ(SfxSources(), 2u);

  // Held as a Ref because the second manager removes itself; the Ref then reads as empty, where a
  // plain pointer would dangle.
  const engine::Ref<AudioManager> second = Make("audio 2")->AddComponent<AudioManager>();
  Step();
  EXPECT_EQ(AudioManager::instance.Get(), manager);
  EXPECT_FALSE(second);
}

TEST_F(AudioTest, LoopEventIgnoresASourceReusedForAnotherClip) {
  HyperAudioEvent_loop engine_;
  engine_.clip = "sounds/tap";
  engine_.PlayClip();
  ASSERT_TRUE(engine_.cachedSource);
  engine::AudioSource* source = engine_.cachedSource.Get();
  // Stops the source behind the event's back, so the event still remembers a source that the pool
  // is free to give away.
  AudioManager::StopSource(ClipType::sfx, source);
  // The pool hands the idle source to another clip.
  EXPECT_EQ(AudioManager::PlayClip("sounds/cash", ClipType::sfx, 0.7f, true), source);
  // The event must notice that its source now plays another clip and leave it alone; otherwise the
  // cash loop would drop to 0.1 and stop.
  engine_.SetVolume(0.1f);
  engine_.StopAudio();
  EXPECT_FLOAT_EQ(source->volume, 0.7f);
  EXPECT_TRUE(source->isPlaying());

  // Playing again gives the event a source it owns, so volume and stop take effect once more.
  engine_.PlayClip();
  engine_.SetVolume(0.2f);
  EXPECT_FLOAT_EQ(engine_.cachedSource->volume, 0.2f);
  engine_.StopAudio();
  EXPECT_FALSE(engine_.cachedSource->isPlaying());
}

TEST_F(AudioTest, EventsPickTheirClipsAndVolumes) {
  HyperAudioEvent_Sequenced seq;
  seq.clips = {"a", "b", "c"};
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i)
    order.push_back(seq.GetClip());
  // The fourth pick wraps round to the first clip.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a", "b"}));

  HyperAudioEvent_Random random;
  random.clips = {"x", "y"};
  random.volumeRange = {0.25f, 0.5f};
  random.PlayClip();
  ASSERT_TRUE(random.cachedSource);
  EXPECT_GE(random.cachedSource->volume, 0.25f);
  EXPECT_LE(random.cachedSource->volume, 0.5f);

  HyperAudioEvent_Random empty;
  // The name is set because the error line has to tell which event has no clips.
  empty.SetName("sounds/empty");
  empty.PlayClip();
  EXPECT_FALSE(empty.cachedSource);
  EXPECT_TRUE(log().Contains("audio: sound event 'sounds/empty' has no clip"));
}

TEST_F(AudioTest, PositionalPlaysOnlyInsideTheListenerArea) {
  // The area is a full width and depth around the listener, so it reaches 5 along x and 2 along z.
  // The points at x = 5 and z = -2 lie right on the edge and count as outside, while 4.9 and 1.9
  // are still heard.
  manager->ListenerArea = {10, 4};
  struct Case {
    engine::Vector3 at;
    bool heard;
  };
  for (const Case& c : {Case{{4.9f, 0, 1.9f}, true}, Case{{5, 0, 0}, false},
                        Case{{0, 30, -2}, false}, Case{{-1, 0, 0}, true}}) {
    const bool heard =
        AudioManager::PlayClip("sounds/tap", ClipType::sfx, c.at, 1, false) != nullptr;
    EXPECT_EQ(heard, c.heard) << c.at.x << "," << c.at.z;
  }
}

TEST_F(AudioTest, SoundSwitchSilencesEverythingAndPersists) {
  engine::GameObject* go = MakeInactive("settings");
  auto* setting = go->AddComponent<Setting>();
  setting->soundIcon = Make("icon", go)->AddComponent<engine::Image>();
  setting->soundOn = "ui/soundOn";
  setting->soundOff = "ui/soundOff";
  // The icons are wired before waking because that is when the sprite is chosen. With nothing
  // stored yet, sound counts as on.
  go->SetActive(true);
  EXPECT_EQ(setting->soundIcon->sprite, "ui/soundOn");
  setting->OnSoundClick();
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(Store::GetInt("Sound", -1), 0);
  EXPECT_EQ(setting->soundIcon->sprite, "ui/soundOff");
  EXPECT_EQ(AudioManager::PlayClip("sounds/tap", ClipType::sfx, 1, false), nullptr);

  setting->OnVibrateClick();
  EXPECT_EQ(Store::GetInt("Vibrate", -1), 0);
  // Both flags are forced on so that finding them off below can come only from the stored values.
  Setting::isSoundOn = Setting::isVibrationOn = true;
  Make("settings 2")->AddComponent<Setting>();  // the next start reads the store
  EXPECT_FALSE(Setting::isSoundOn);
  EXPECT_FALSE(Setting::isVibrationOn);
}

TEST_F(AudioTest, GearPlaysOpenThenClose) {
  engine::GameObject* go = MakeInactive("settings");
  auto* anim = go->AddComponent<engine::Animation>();
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  for (const char* name : {"Setting_Open", "Setting_Close"}) {
    clips.push_back(std::make_unique<engine::AnimationClip>());
    clips.back()->SetName(name);
    clips.back()->length = 0.3f;
    anim->clips.push_back(clips.back().get());
  }
  auto* setting = go->AddComponent<Setting>();
  setting->anim = anim;
  go->SetActive(true);
  // No frame runs between the clicks, so the 0.3 s clips cannot end before they are checked.
  setting->OnGearClick();
  EXPECT_TRUE(anim->IsPlaying("Setting_Open"));
  EXPECT_TRUE(setting->IsOpen());
  setting->OnGearClick();
  EXPECT_TRUE(anim->IsPlaying("Setting_Close"));
  EXPECT_FALSE(setting->IsOpen());
}

TEST_F(AudioTest, MuteButtonTogglesTheStoredSwitch) {
  engine::GameObject* go = MakeInactive("player");
  auto* player = go->AddComponent<AudioPlayer>();
  player->audioSource = go->AddComponent<engine::AudioSource>();
  auto* button = go->AddComponent<MuteBtn>();
  button->muteImage = Make("icon", go)->AddComponent<engine::Image>();
  button->muteSprite = "ui/muted";
  button->unMuteSprite = "ui/unmuted";
  go->SetActive(true);
  Step();
  EXPECT_EQ(button->muteImage->sprite, "ui/unmuted");
  button->OnClick();
  // This key stores the muted state, so 1 means silent, the opposite sense of the Sound key.
  EXPECT_EQ(Store::GetInt("AudioPlayer", -1), 1);
  EXPECT_TRUE(player->audioSource->mute);
  EXPECT_EQ(button->muteImage->sprite, "ui/muted");
  button->OnClick();
  EXPECT_EQ(Store::GetInt("AudioPlayer", -1), 0);
  EXPECT_FALSE(player->audioSource->mute);

  // With the player gone, the static Play must log an error instead of using the destroyed object.
  world().DestroyImmediate(go);
  AudioPlayer::Play("sounds/tap");
  EXPECT_TRUE(
      log().Contains("audio: AudioPlayer.Play used without a live AudioPlayer with a source"));
}

TEST_F(AudioTest, SoundsPlayByTypeAndBadTypesAreOneErrorLine) {
  HyperAudioEvent_Simple pickup;
  pickup.clip = "sounds/pickup";
  GameSounds sounds;
  // Only pickup gets an event. That lets the test tell apart the two failures below: whistle is no
  // sound type at all, while sell is a known type with no event behind it.
  sounds.pickup = &pickup;
  auto* player = Make("sounds")->AddComponent<GameSoundPlayer>();
  player->sounds = &sounds;

  GameSoundPlayer::Play(SoundType::pickup);
  ASSERT_TRUE(pickup.cachedSource);
  EXPECT_EQ(pickup.cachedSource->clip, "sounds/pickup");
  EXPECT_TRUE(pickup.cachedSource->isPlaying());

  GameSoundPlayer::PlayNamed("whistle");
  EXPECT_TRUE(log().Contains("audio: unknown sound type 'whistle'"));
  GameSoundPlayer::PlayNamed("sell");
  EXPECT_TRUE(log().Contains("audio: no sound event for the sound type 'sell'"));
  // The one source belongs to pickup; neither failed call may take another from the pool.
  EXPECT_EQ(SfxSources(), 1u);
}

}  // namespace
