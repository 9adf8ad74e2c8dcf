/*
 * Moves its object by a stored direction that input events set and Update applies each frame, so
 * movement continues between drag events until a touch event zeroes it.
 */
#include "game/devtools/test_ride.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/vehicle/input_provider.h"

BH_REFLECT(TestRide) {
  return engine::TypeBuilder<TestRide>("TestRide")
      .Field<&TestRide::Speed>("Speed")
      .Field<&TestRide::inputProvider>("inputProvider")
      .Build();
}

void TestRide::Start() {
  InputProvider* provider = inputProvider.Get();
  if (!provider) {
    engine::log::Error("devtools: TestRide on '{0}': field 'inputProvider' is not set",
                       gameObject().Name());
    return;
  }
  provider->OnTouch.Add(this, &TestRide::OnTouch);
  provider->OnDrag.Add(this, &TestRide::OnDrag);
}

void TestRide::OnTouch(bool /*pressed*/) {
  MovementDirection = {0, 0, 0};
}

void TestRide::OnDrag(const engine::Vector3& direction, float power) {
  // Each drag replaces the previous value instead of adding to it. A unit direction at power 0.5
  // with Speed 4 gives 2 units per second.
  MovementDirection = direction * power;
}

void TestRide::Update() {
  engine::Transform& t = transform();
  t.Translate(t.TransformDirection(MovementDirection * Speed * engine::Time::deltaTime()));
}
