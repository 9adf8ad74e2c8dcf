/*
 * Feeds the loop a volume and a pitch from the car's smoothed throttle in LateUpdate, and stops it
 * when the component is disabled.
 */
#include "game/vehicle/engine_sound.h"

#include <algorithm>

#include "game/vehicle/simple_car.h"

BH_REFLECT(EngineSound) {
  return engine::TypeBuilder<EngineSound>("EngineSound")
      .Required<&EngineSound::simpleCar>("simpleCar")
      .Field<&EngineSound::idlePitch>("idlePitch")
      .Field<&EngineSound::fullPitch>("fullPitch")
      .Build();
}

void EngineSound::LateUpdate() {
  const SimpleCar* car = simpleCar.Get();
  if (!car) return;
  const float throttle = std::clamp(car->moveAmountSmoothed, 0.0f, 1.0f);
  // With the default pitches, throttle 0.5 gives 0.8 + 0.6 * 0.5 = 1.1.
  loop_.Update(true, throttle, idlePitch + (fullPitch - idlePitch) * throttle);
}

void EngineSound::OnDisable() {
  loop_.Stop();
}
