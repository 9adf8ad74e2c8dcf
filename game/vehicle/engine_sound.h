#pragma once
// EngineSound: the vehicle's quiet motor hum. The loop plays all the time the vehicle is shown;
// its volume (within the sound event's range) and pitch follow the smoothed throttle, so it
// idles low and rises as the vehicle speeds up.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "game/shell/game_sounds.h"

class SimpleCar;

class EngineSound : public engine::Component {
  BH_OBJECT(EngineSound, engine::Component)

  // Designer inputs.
  engine::Ref<SimpleCar> simpleCar;
  /// Pitch at rest and at full throttle.
  float idlePitch = 0.8f;
  float fullPitch = 1.4f;

  void LateUpdate() override;
  void OnDisable() override;

 private:
  SoundLoop loop_{SoundType::engineHum};
};
