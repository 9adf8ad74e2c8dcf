#pragma once
// Draws the floating joystick while a drag is on: a base ring at the input manager's centre
// and a knob at the finger, both images in a screen-space canvas.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/ui/ui_components.h"
#include "game/vehicle/input_manager.h"

class JoystickView : public engine::Component {
  BH_OBJECT(JoystickView, engine::Component)

  /// The ring around the joystick's centre.
  engine::Ref<engine::RectTransform> baseRing;
  /// The knob under the finger, kept within `maxRadius` of the centre.
  engine::Ref<engine::RectTransform> knob;
  /// Knob travel, canvas units.
  float maxRadius = 60.0f;

  void LateUpdate() override;

 private:
  engine::Ref<InputManager> manager_;
};
