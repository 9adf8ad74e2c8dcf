/*
 * Start puts the rig at its goal outright, so play opens without a glide, and LateUpdate eases
 * towards the goal from then on. Both move before they turn, because the look direction is
 * measured from the new position.
 */
#include "game/shell/follow_rig.h"

#include <cmath>

#include "engine/core/world.h"

BH_REFLECT(FollowRig) {
  return engine::TypeBuilder<FollowRig>("FollowRig")
      .Order(100)
      .Field<&FollowRig::target>("target")
      .Field<&FollowRig::offset>("offset")
      .Field<&FollowRig::lookOffset>("lookOffset")
      .Field<&FollowRig::followHeading>("followHeading")
      .Field<&FollowRig::positionSharpness>("positionSharpness")
      .Build();
}

engine::Vector3 FollowRig::Wanted() const {
  engine::Transform& t = *target;
  engine::Vector3 o = offset;
  if (followHeading) {
    // Dropping y keeps the target's pitch from tilting the offset. A vertical forward leaves no
    // heading, and the offset then stays in world axes.
    engine::Vector3 f = engine::math::Normalize(engine::Vector3{t.forward().x, 0, t.forward().z});
    if (f != engine::math::kZero) o = engine::math::LookRotation(f) * offset;
  }
  return t.position() + o;
}

void FollowRig::Start() {
  if (!target) return;
  transform().SetPosition(Wanted());
  transform().SetRotation(
      engine::math::LookRotation(target->position() + lookOffset - transform().position()));
}

void FollowRig::LateUpdate() {
  if (!target) return;
  // Share of the gap closed this frame, whatever the frame rate: at sharpness 4, one 0.1 s frame
  // leaves e^-0.4 (about 0.67) of it, as do two of 0.05 s.
  const float k = 1.0f - std::exp(-positionSharpness * engine::Time::deltaTime());
  transform().SetPosition(engine::math::Lerp(transform().position(), Wanted(), k));
  transform().SetRotation(
      engine::math::LookRotation(target->position() + lookOffset - transform().position()));
}
