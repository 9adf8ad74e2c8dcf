// The level's sounds, played by the autopilot headless from a fresh save: every clip of the
// game's sound list is started by some event of play (through the audio layer's record of
// plays), the tool-work loop runs exactly while a tool works, and the music and effects
// switches each silence their own sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "engine/audio/audio_source.h"
#include "game/harvest/tool_work_sound.h"
#include "game/shell/audio_player.h"
#include "game/shell/game_sounds.h"
#include "game/shell/hyper_audio_event.h"
#include "game/shell/setting.h"
#include "tests/support/level/level_fixture.h"

namespace {

constexpr float kDt = testkit::kLevelDt;

std::vector<std::string> ClipsOf(HyperAudioEvent* event) {
  if (auto* e = dynamic_cast<HyperAudioEvent_Simple*>(event)) return {e->clip};
  if (auto* e = dynamic_cast<HyperAudioEvent_loop*>(event)) return {e->clip};
  if (auto* e = dynamic_cast<HyperAudioEvent_Random*>(event)) return e->clips;
  if (auto* e = dynamic_cast<HyperAudioEvent_Sequenced*>(event)) return e->clips;
  return {};
}

// A fresh save, the silent audio device: sounds end on its clock.
class LevelSoundsTest : public testkit::SaveFileTest {
 protected:
  testkit::Level level{testkit::LevelOptions{.audio = true}};
  engine::World& world = level.world;
};

TEST_F(LevelSoundsTest, EveryClipOfTheSoundListIsPlayedByTheGame) {
  ASSERT_TRUE(level.loaded);
  std::vector<std::string> clips;
  for (SoundType type : AllSoundTypes()) {
    HyperAudioEvent* event = GameSoundPlayer::EventOf(type);
    ASSERT_NE(event, nullptr) << "no sound event for " << SoundTypeName(type);
    for (const std::string& clip : ClipsOf(event))
      clips.push_back(clip);
  }
  ASSERT_GE(clips.size(), AllSoundTypes().size());
  auto unplayed = [&] {
    std::string missing;
    for (const std::string& clip : clips)
      if (engine::AudioPlays::Count(clip) == 0) missing += clip + " ";
    return missing;
  };

  Autopilot& pilot = Autopilot::Install(world);
  auto* tool = world.FindObjectOfType<ToolWorkSound>();
  ASSERT_NE(tool, nullptr);
  const SoundLoop toolLoop(SoundType::toolWork);
  int workFrames = 0, mismatches = 0;
  for (int frame = 0; frame < 1800 * 60 && !unplayed().empty(); ++frame) {
    world.Step(kDt);
    workFrames += tool->IsWorking();
    mismatches += tool->IsWorking() != toolLoop.IsPlaying();
  }
  EXPECT_EQ(unplayed(), "") << pilot.SummaryLine();
  EXPECT_GT(workFrames, 60);
  EXPECT_EQ(mismatches, 0) << "frames where the tool loop and the work disagree";
  for (const char* line : {"audio: no sound event", "audio: unknown sound type", "is not a loop"})
    for (const std::string& text : log_.Texts())
      EXPECT_EQ(text.find(line), std::string::npos) << text;
}

TEST_F(LevelSoundsTest, TheMusicAndTheEffectsFollowTheirOwnSwitches) {
  ASSERT_TRUE(level.loaded);
  const SoundLoop music(SoundType::music), hum(SoundType::engineHum);
  world.Step(kDt);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_TRUE(hum.IsPlaying());

  AudioPlayer::Instance->ChangeMute();  // the note button: music off
  world.Step(kDt);
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_TRUE(hum.IsPlaying());

  Setting::isSoundOn = false;  // effects off as well
  world.Step(kDt);
  EXPECT_FALSE(hum.IsPlaying());
  const int pickups = engine::AudioPlays::Count("sounds/pickup");
  GameSoundPlayer::Play(SoundType::pickup);
  EXPECT_EQ(engine::AudioPlays::Count("sounds/pickup"), pickups);

  AudioPlayer::Instance->ChangeMute();  // music on again, effects still off
  world.Step(kDt);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_FALSE(hum.IsPlaying());
  Setting::isSoundOn = true;
  world.Step(kDt);
  EXPECT_TRUE(hum.IsPlaying());
}

}  // namespace
