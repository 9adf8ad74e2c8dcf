/*
 * Computes the camera's local position afresh in LateUpdate from the place Awake captured, so
 * shifts never add up from frame to frame.
 */
#include "game/shell/portrait_framing.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"

BH_REFLECT(PortraitFraming) {
  return engine::TypeBuilder<PortraitFraming>("PortraitFraming")
      .Field<&PortraitFraming::portraitShift>("portraitShift")
      .Order(150)
      .Build();
}

void PortraitFraming::Awake() {
  designed_ = transform().localPosition();
}

void PortraitFraming::LateUpdate() {
  const int w = engine::Input::ScreenWidth(), h = engine::Input::ScreenHeight();
  float upright = 0;
  if (w > 0 && h > w) {
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // A 3:4 screen gives (1 - 0.75) / 0.4375, about 0.57 of the shift; the clamp holds screens
    // narrower than 9:16 at 1.
    upright = std::clamp((1.0f - aspect) / (1.0f - 9.0f / 16.0f), 0.0f, 1.0f);
  }
  const engine::Vector3 wanted = designed_ + portraitShift * upright;
  if (transform().localPosition() != wanted) transform().SetLocalPosition(wanted);
}
