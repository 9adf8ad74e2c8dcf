#pragma once
// DecorHolderPoint: a slot for one furnishing in a decoration room. Its `decorPack` template
// names the kind it accepts; SetDecorPack places a copy of a variant as the slot's first
// child (turned to the slot's rotation) and renames the slot "DecorHolderPoint_<kind>".
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class DecorPack;

class DecorHolderPoint : public engine::Component {
  BH_OBJECT(DecorHolderPoint, engine::Component)

  /// Designer input: the slot's target template; its itemName is the kind the slot accepts.
  engine::Ref<DecorPack> decorPack;
  /// The template placed last; empty until something was placed.
  engine::Ref<DecorPack> currentDecorPack;

  /// The slot's target (its kind is DecorPackTarget()->itemName); may be absent.
  DecorPack* DecorPackTarget() const;

  /// Destroys the slot's first child at once, then, unless `pack` is null, places a copy of
  /// the template there.
  void SetDecorPack(DecorPack* pack);
  /// Designer tool: places the slot's own target.
  void TestSetDecor();
};
