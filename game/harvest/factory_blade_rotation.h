#pragma once
// FactoryBladeRotation: a marker on a factory's decorative blade; it has no fields and does
// nothing (the spinning is a RotationHelper).
#include "engine/core/component.h"
#include "engine/core/type_info.h"

class FactoryBladeRotation : public engine::Component {
  BH_OBJECT(FactoryBladeRotation, engine::Component)
};
