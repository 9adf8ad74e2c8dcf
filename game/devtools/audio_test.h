#pragma once
// AudioTest: a sound check for test scenes. Space plays `audioevent` once; B starts `Loop`,
// N stops it; the down and up arrows change `Volume` by 0.1 within 0..1 and set it as the
// loop's volume.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class AudioTest : public engine::Component {
  BH_OBJECT(AudioTest, engine::Component)

  /// The one-shot sound.
  engine::Ref<engine::AudioSource> audioevent;
  /// The looping sound.
  engine::Ref<engine::AudioSource> Loop;
  /// The loop's volume, 0..1.
  float Volume = 0;

  void Update() override;

 private:
  void ChangeVolume(float delta);
};
