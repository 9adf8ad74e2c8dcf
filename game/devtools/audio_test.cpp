/*
 * Polls keys each frame and drives two audio sources from them. Volume is kept here and handed to
 * the looping source on each change.
 */
#include "game/devtools/audio_test.h"

#include <algorithm>

#include "engine/input/input.h"

BH_REFLECT(AudioTest) {
  return engine::TypeBuilder<AudioTest>("AudioTest")
      .Field<&AudioTest::audioevent>("audioevent")
      .Field<&AudioTest::Loop>("Loop")
      .Field<&AudioTest::Volume>("Volume")
      .Build();
}

void AudioTest::Update() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Space))
    if (engine::AudioSource* once = audioevent.Get()) once->Play();
  if (Input::GetKeyDown(Key::B))
    if (engine::AudioSource* loop = Loop.Get()) {
      // The loop flag is set before playback starts, so the sound repeats whatever the source was
      // configured with.
      loop->SetLoop(true);
      loop->Play();
    }
  if (Input::GetKeyDown(Key::N))
    if (engine::AudioSource* loop = Loop.Get()) loop->Stop();
  if (Input::GetKeyDown(Key::Down)) ChangeVolume(-0.1f);
  if (Input::GetKeyDown(Key::Up)) ChangeVolume(0.1f);
}

void AudioTest::ChangeVolume(float delta) {
  // Steps stop at the ends: 0.95 plus 0.1 becomes 1, not 1.05.
  Volume = std::clamp(Volume + delta, 0.0f, 1.0f);
  if (engine::AudioSource* loop = Loop.Get()) loop->SetVolume(Volume);
}
