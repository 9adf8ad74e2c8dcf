/*
 * Runs a small catching scene: targets circle a centre while a catcher checks their distance every
 * frame and reports those entering or leaving its range. The base classes hold the in-range list
 * and the catch progress; the code here only feeds the first and displays the second.
 */
#include "game/devtools/catch_demo.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"

BH_REFLECT(DemoCatchable) {
  return engine::TypeBuilder<DemoCatchable>("DemoCatchable")
      .Field<&DemoCatchable::center>("center")
      .Field<&DemoCatchable::orbitSpeed>("orbitSpeed")
      .Build();
}

BH_REFLECT(DemoCatcher) {
  return engine::TypeBuilder<DemoCatcher>("DemoCatcher")
      .Field<&DemoCatcher::range>("range")
      .Field<&DemoCatcher::power>("power")
      .Field<&DemoCatcher::targets>("targets")
      .Build();
}

void DemoCatchable::Update() {
  engine::Transform& t = transform();
  if (IsCatched()) {
    // Zero scale hides the caught object without deactivating or destroying it.
    t.SetLocalScale({0, 0, 0});
    return;
  }
  const engine::Quaternion turn =
      engine::math::AngleAxis(orbitSpeed * engine::Time::deltaTime(), engine::math::kUp);
  // Only the offset from the centre is turned, so radius and height stay the same. At 30 degrees
  // per second, a 0.02 second frame turns it by 0.6 degrees.
  t.SetPosition(center + turn * (t.position() - center));
  const float s = 0.3f + 0.7f * CatchProgress();
  t.SetLocalScale({s, s, s});
}

void DemoCatcher::Update() {
  const engine::Vector3 here = transform().position();
  for (const engine::Ref<DemoCatchable>& target : targets) {
    DemoCatchable* c = target.Get();
    if (!c || c->IsCatched()) continue;
    const bool near = engine::math::Distance(here, c->transform().position()) <= range;
    const auto& inRange = InRangeCatchables();
    // Membership is looked up so that enter and exit are sent only when a target crosses the
    // range, not on every frame it spends inside or outside.
    const bool known =
        std::find(inRange.begin(), inRange.end(),
                  Korvale::Catching::InterfaceRef<Korvale::Catching::ICatchable>(c)) !=
        inRange.end();
    if (near && !known) CatchableEnter(*c);
    if (!near && known) CatchableExit(*c);
  }
}
