#pragma once
// Stackable: the marker on every stackable item naming the slot or fixed point the item belongs
// to or is flying to. A pile sets it when it stacks the item and clears it when the item leaves.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/stacking/stack_transform.h"

namespace Korvale::Stacking {

class Stackable : public engine::Component {
  BH_OBJECT(Stackable, engine::Component)

  /// The item's slot or destination point; absent when none is set or it was destroyed.
  engine::Ref<StackTransform> TargetStackTransform() const { return targetStackTransform_; }
  void SetTargetStackTransform(engine::Ref<StackTransform> target) {
    targetStackTransform_ = target;
  }

 private:
  engine::Ref<StackTransform> targetStackTransform_;
};

}  // namespace Korvale::Stacking
