/*
 * Flies an object along an arc, one step per frame. The public StartData overloads record a moving
 * or a fixed end, then share the private one, which resets the clock and enables the component.
 * While enabled, Update runs MoveObject, which places the object, reports the path fraction and
 * finally disables the component and calls endAction. The end and control points are computed anew
 * each frame, so the arc bends after a moving target.
 */
#include "game/items/splash_object_movemenet.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"

using engine::Vector3;

Vector3 SplashObjectMovemenet::point_end() const {
  if (isStaticEndPoint) return point_fixEnd;
  if (const engine::Transform* end = tranform_end.Get()) {
    // Remembered on each read, so the flight still has an end point if the target is destroyed
    // midway.
    lastEnd_ = end->position();
  } else if (!endMissingReported_) {
    endMissingReported_ = true;
    engine::log::Error(
        "SplashObjectMovemenet: {0}: tranform_end is missing; the flight ends at its last known "
        "end point",
        Name());
  }
  return lastEnd_;
}

// From (0, 0, 0) to (10, 0, 0) with height 9 and no offset this gives (5, 9, 0). The curve is only
// pulled toward that point: its middle lies at height 4.5.
Vector3 SplashObjectMovemenet::point_midHelper() const {
  return point_start + (point_end() - point_start) * 0.5f + engine::math::kUp * midPointHeight +
         midOffset;
}

void SplashObjectMovemenet::StartData(engine::Delegate<> action, engine::Transform& transform_start,
                                      engine::Transform& transform_end, float height,
                                      float duration) {
  point_start = transform_start.position();
  tranform_end = &transform_end;
  isStaticEndPoint = false;
  // Seeds the fallback in case the target is destroyed before the first flight frame.
  lastEnd_ = transform_end.position();
  endMissingReported_ = false;
  StartData(std::move(action), transform_start, height, duration);
}

void SplashObjectMovemenet::StartData(engine::Delegate<> action, engine::Transform& transform_start,
                                      const Vector3& fixEnd, float height, float duration) {
  point_start = transform_start.position();
  point_fixEnd = fixEnd;
  isStaticEndPoint = true;
  StartData(std::move(action), transform_start, height, duration);
}

void SplashObjectMovemenet::StartData(engine::Delegate<> action, engine::Transform& transform_start,
                                      float height, float duration) {
  endAction.Set(std::move(action));
  point_start = transform_start.position();
  midPointHeight = height;
  time_max = duration;
  time_current = 0;
  isMoveActive = true;
  SetEnabled(true);
}

void SplashObjectMovemenet::SetRandomOffsetMid(float xRange, float yRange, float zRange) {
  const float x = engine::Random::Range(-xRange / 2, xRange / 2);
  const float y = engine::Random::Range(-yRange / 2, yRange / 2);
  const float z = engine::Random::Range(-zRange / 2, zRange / 2);
  midOffset = {x, y, z};
}

void SplashObjectMovemenet::ChangePathPercentageCurve(const engine::AnimationCurve& newCurve) {
  pathPercentageCurve = newCurve;
}

void SplashObjectMovemenet::MoveObject() {
  // A flight without duration is over at once: it is placed at the end of its path.
  const float timeFraction = time_max > 0 ? time_current / time_max : 1.0f;
  const float f = pathPercentageCurve.Evaluate(timeFraction);
  // Uses the time before this frame's step, so the last placement can fall short of the end: with
  // time_max 1 and frames of 0.4 s the time fractions are 0, 0.4 and 0.8. A listener that needs
  // exact arrival sets the position in endAction.
  transform().SetPosition(BezierFromula(point_start, point_midHelper(), point_end(), f));
  time_current += world().time().deltaTime;
  if (ObjectHelperAction.HasListeners()) ObjectHelperAction.Invoke(f);
  if (time_current >= time_max) {
    // The flight is closed before the call, so endAction may start another one; disabling
    // afterwards would stop that new flight.
    isMoveActive = false;
    SetEnabled(false);
    endAction.Invoke();
  }
}

void SplashObjectMovemenet::Awake() {
  // Only a keyless curve is filled, so one set by a designer or handed over earlier is kept.
  if (pathPercentageCurve.length() == 0) {
    pathPercentageCurve.AddKey(engine::Keyframe{0, 0, 1, 1});
    pathPercentageCurve.AddKey(engine::Keyframe{1, 1, 1, 1});
  }
}

// A flight launched before the first frame stays enabled; an idle mover is switched off.
void SplashObjectMovemenet::Start() {
  SetEnabled(isMoveActive);
}

BH_REFLECT(SplashObjectMovemenet) {
  return engine::TypeBuilder<SplashObjectMovemenet>("SplashObjectMovemenet")
      .Field<&SplashObjectMovemenet::midOffset>("midOffset")
      .Field<&SplashObjectMovemenet::pathPercentageCurve>("pathPercentageCurve")
      .Field<&SplashObjectMovemenet::tranform_end>("tranform_end")
      .Field<&SplashObjectMovemenet::point_start>("point_start")
      .Field<&SplashObjectMovemenet::point_fixEnd>("point_fixEnd")
      .Field<&SplashObjectMovemenet::isStaticEndPoint>("isStaticEndPoint")
      .Field<&SplashObjectMovemenet::midPointHeight>("midPointHeight")
      .Field<&SplashObjectMovemenet::time_max>("time_max")
      .Field<&SplashObjectMovemenet::time_current>("time_current")
      .Field<&SplashObjectMovemenet::isMoveActive>("isMoveActive")
      .Build();
}
