#pragma once
// PortraitFraming: on a camera that follows the vehicle from behind. An upright screen shows
// much more depth than width, most of it behind the vehicle; this moves the camera on by
// `portraitShift` (in its parent's frame) as the screen turns upright, fully at 9:16 and
// narrower, so the vehicle sits lower and the way ahead, where it works, fills the picture.
// Landscape screens keep the designed place. Runs after the rig has followed (late order).
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class PortraitFraming : public engine::Component {
  BH_OBJECT(PortraitFraming, engine::Component)

  /// Designer input: the offset at a 9:16 screen, metres in the parent's frame.
  engine::Vector3 portraitShift{0, 2, 1.5f};

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Vector3 designed_{0, 0, 0};
};
