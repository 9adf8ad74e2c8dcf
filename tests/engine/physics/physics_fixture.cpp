/*
 * Builds the type info of the two test components under fixed names, listing no fields.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {

BH_REFLECT(Recorder) {
  return engine::TypeBuilder<Recorder>("PhysicsTestRecorder").Build();
}

BH_REFLECT(Switcher) {
  return engine::TypeBuilder<Switcher>("PhysicsTestSwitcher").Build();
}

}  // namespace physics_test
