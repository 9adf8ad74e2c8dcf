#pragma once
// The two sides of the catching kit as interfaces. Both sides are components: Self() gives the
// component, and the kit keeps InterfaceRef handles to either side, which test false once that
// component is destroyed.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/extensions/interface_ref.h"

namespace Korvale::Catching {

class ICatcher;

class ICatchable {
 public:
  virtual ~ICatchable() = default;
  virtual engine::Component& Self() = 0;
  virtual void StartChasing(ICatcher& catcher) = 0;
  virtual void StopChasing(ICatcher& catcher) = 0;
  virtual bool StartCatching(ICatcher& catcher) = 0;
  virtual bool StopCatching(ICatcher& catcher) = 0;
};

class ICatcher {
 public:
  virtual ~ICatcher() = default;
  virtual engine::Component& Self() = 0;
  /// The catcher's placement.
  virtual engine::Transform& Transform() = 0;
  /// Speed of a catch: 1 takes the catchable's catchDuration, 2 half of it.
  virtual float CatchingPowerCoef() const = 0;
  /// Called by the catchable when a catch by this catcher completed.
  virtual void CatchingCompleted(ICatchable& catchable) = 0;
};

using Extensions::InterfaceRef;

}  // namespace Korvale::Catching
