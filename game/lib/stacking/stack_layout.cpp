/*
 * Registers the abstract StackLayout with reflection; it exposes no fields.
 */
#include "game/lib/stacking/stack_layout.h"

namespace Korvale::Stacking {

BH_REFLECT(StackLayout) {
  return engine::TypeBuilder<StackLayout>("StackLayout").Build();
}

}  // namespace Korvale::Stacking
