#include "game/lib/stacking/stackable.h"

namespace Korvale::Stacking {

// The target is run-time state, set by piles and stations; it is not a designer input.
BH_REFLECT(Stackable) {
  return engine::TypeBuilder<Stackable>("Stackable").Build();
}

}  // namespace Korvale::Stacking
