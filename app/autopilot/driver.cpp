/*
 * Turns one goal at a time into finger presses, drags and releases, worked out afresh each frame
 * from the vehicle's position. The goal setters replace the goal and Act carries it out, steering
 * through Steer until the vehicle is near enough and then letting go. Setting the same drive, park
 * or harvest again keeps its timers, so a planner may repeat itself at every step. Parking and
 * harvesting share one clock of the last change, which Staying and SinceChange read back. Moving
 * from one driving goal to the next leaves the finger down, while a tap or a stop lifts it first.
 */
#include "app/autopilot/driver.h"

#include <algorithm>

#include "app/autopilot/scene_view.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/harvest/damageable.h"

using engine::Vector3;
namespace math = engine::math;

namespace autopilot {

namespace {

// Closer than this (metres, to the target's origin) the tool does not reach: back off first.
constexpr float kTooClose = 1.6f;
// Backing off goes this far from the target, and driving out of a station this far.
constexpr float kRetreat = 4.5f;
constexpr float kLeave = 6.0f;
// A harvest standing this long without a hit backs off and comes in again.
constexpr double kNoHit = 3.0;
// Metres of headway that count as moving, and the seconds without them before a swerve.
constexpr float kHeadway = 1.5f;
constexpr double kStuck = 2.0;

const Vector3 kSouth{0, 0, -1};

}  // namespace

// The world, input and view are kept by reference and must outlive the driver. The callback is
// asked for a pixel only when a new press begins.
Driver::Driver(engine::World& world, engine::InputSystem& input, const SceneView& view,
               std::function<Vector3()> dragOrigin)
    : world_(world), input_(input), view_(view), dragOrigin_(std::move(dragOrigin)) {}

double Driver::Now() const {
  return world_.time().time;
}

void Driver::Drive(const Vector3& point, float arrive, std::string label, engine::ObjectId item) {
  // The point is not compared, so an item that rolls gets its new position while the drive keeps
  // its start time.
  const bool same = goal_.action == Action::Drive && goal_.label == label && goal_.item == item;
  if (!same) arrived_ = false;
  const double since = same ? goal_.since : Now();
  goal_ = {};
  goal_.action = Action::Drive;
  goal_.point = point;
  goal_.arrive = arrive;
  goal_.label = std::move(label);
  goal_.item = item;
  goal_.since = since;
}

void Driver::Leave(const Vector3& point, std::string label) {
  goal_ = {};
  goal_.action = Action::Leave;
  // The exit lies on the side of the station where the vehicle already is, so it need not cross
  // the middle.
  goal_.point = point + FlatDirection(point, view_.VehiclePosition(), kSouth) * kLeave;
  goal_.arrive = 1.0f;
  goal_.until = Now() + 5.0;
  goal_.label = std::move(label);
}

void Driver::Park(const Vector3& point, float settle, std::string label) {
  if (goal_.action == Action::Park && goal_.label == label) return;
  // Leave aims 6 m out and ends within 1 m of that, so at least 5 m from the station. The next
  // call then fails this test and parks, unless the time limit ended the leave early.
  if (label == lastParked_ && FlatDistance(view_.VehiclePosition(), point) < kLeave - 1.0f) {
    Leave(point, "leave " + label);
    return;
  }
  goal_ = {};
  goal_.action = Action::Park;
  goal_.point = point;
  goal_.arrive = 1.0f;
  goal_.settle = settle;
  goal_.label = std::move(label);
  arrived_ = false;
}

void Driver::Harvest(Damageable& target) {
  // Starting over for the same target would cancel a retreat and reset the no-hit clock.
  if (goal_.action == Action::Harvest && goal_.target.Get() == &target) return;
  goal_ = {};
  goal_.action = Action::Harvest;
  goal_.point = target.transform().position();
  goal_.target = engine::Ref<Damageable>(&target);
  goal_.label = "harvest " + target.gameObject().Name();
  lastHp_ = Health(target);
  lastChange_ = Now();
}

void Driver::Tap(const Vector3& pixel, std::string label) {
  Release();
  goal_ = {};
  goal_.action = Action::Tap;
  goal_.tapPixel = pixel;
  goal_.label = std::move(label);
  tapPending_ = true;
}

void Driver::Stop(std::string label) {
  Release();
  goal_ = {};
  goal_.label = std::move(label);
}

bool Driver::Staying(double longest) const {
  if (goal_.action != Action::Park || !arrived_) return false;
  // Both limits apply to the quiet time, not the whole stay: with a settle of 1.2 and a longest of
  // 0.5, it ends 0.5 s after the last change.
  const double quiet = Now() - lastChange_;
  return quiet < goal_.settle && quiet < longest;
}

void Driver::EndPark() {
  parkDoneAt_ = Now();
  // The label must be copied before the goal is cleared, since Park compares against it.
  lastParked_ = goal_.label;
  goal_ = {};
}

double Driver::SinceChange() const {
  return Now() - lastChange_;
}

void Driver::Release() {
  if (!fingerDown_) return;
  input_.FeedPointer(false);
  fingerDown_ = false;
}

void Driver::Steer(const Vector3& point, float dragMax) {
  const double now = Now();
  const Vector3 at = view_.VehiclePosition();
  const float distance = FlatDistance(at, point);
  if (distance < 1e-3f) return;
  Vector3 to = FlatDirection(at, point, kSouth);

  // A fresh press restarts the headway measurement, so time spent standing with the finger up does
  // not count as being stuck.
  if (FlatDistance(at, headwayFrom_) > kHeadway || !fingerDown_) {
    headwayFrom_ = at;
    headwayAt_ = now;
  } else if (now - headwayAt_ > kStuck && now >= detourUntil_) {
    detourUntil_ = now + 1.0;
    detourSign_ = -detourSign_;
    headwayAt_ = now;
  }
  // A quarter turn of the heading: (0, 0, 1) becomes (1, 0, 0) with sign -1, which is the first
  // swerve, and (-1, 0, 0) with the next.
  if (now < detourUntil_) to = Vector3{-to.z * detourSign_, 0, to.x * detourSign_};

  const float side = static_cast<float>(std::min(input_.screenWidth(), input_.screenHeight()));
  const float radius = dragMax * side;
  // Full power from 6 m outwards, half at 3 m, and never below 0.3, which is reached at 1.8 m.
  const float power = math::Clamp(distance / 6.0f, 0.3f, 1.0f);
  if (!fingerDown_) {
    origin_ = dragOrigin_();
    input_.FeedPointer(true, origin_.x, origin_.y);
    fingerDown_ = true;
    // This frame only presses; the drag follows on the next call, measured from the press point.
    return;
  }
  // Drag up on the screen is away from the camera (+z in the world).
  input_.FeedPointerMove(origin_.x + to.x * radius * power, origin_.y + to.z * radius * power);
}

bool Driver::Act(float dragMax) {
  const Vector3 at = view_.VehiclePosition();
  switch (goal_.action) {
    case Action::None:
      Release();
      return false;
    case Action::Tap:
      if (tapPending_) {
        input_.FeedPointer(true, goal_.tapPixel.x, goal_.tapPixel.y);
        fingerDown_ = true;
        tapPending_ = false;
        return false;
      }
      Release();
      lastTap_ = Now();
      goal_ = {};
      return true;  // the next tap or the way on
    case Action::Drive:
      if (FlatDistance(at, goal_.point) <= goal_.arrive) {
        Release();
        // The goal stays in place, so this asks for a new plan every frame until another goal is
        // set.
        return true;
      }
      Steer(goal_.point, dragMax);
      return false;
    case Action::Leave:
      if (FlatDistance(at, goal_.point) <= goal_.arrive || Now() >= goal_.until) {
        Release();
        goal_ = {};
        return true;
      }
      Steer(goal_.point, dragMax);
      return false;
    case Action::Park:
      ActPark(dragMax);
      return false;
    case Action::Harvest:
      ActHarvest(dragMax);
      return false;
  }
  return false;
}

void Driver::ActPark(float dragMax) {
  const int pile = view_.PileUsed();
  const int32_t cash = view_.Cash();
  if (pile != lastPile_ || cash != lastCash_) {
    lastPile_ = pile;
    lastCash_ = cash;
    lastChange_ = Now();
  }
  const float d = FlatDistance(view_.VehiclePosition(), goal_.point);
  if (!arrived_) {
    if (d <= goal_.arrive) {
      arrived_ = true;
      // The settle time counts from arrival, not from the last change seen on the way in.
      lastChange_ = Now();
      Release();
    } else {
      Steer(goal_.point, dragMax);
    }
  } else if (d > goal_.arrive + 2.5f) {
    arrived_ = false;  // rolled out of the station: back in
    Steer(goal_.point, dragMax);
  } else {
    Release();
  }
}

void Driver::ActHarvest(float dragMax) {
  Damageable* target = goal_.target.Get();
  if (!target) {
    goal_ = {};
    return;
  }
  const double now = Now();
  const Vector3 at = view_.VehiclePosition();
  if (const float health = Health(*target); health != lastHp_) {
    lastHp_ = health;
    lastChange_ = now;
  }
  if (goal_.retreating) {
    if (FlatDistance(at, goal_.retreatPoint) > 1.0f && now < goal_.until) {
      Steer(goal_.retreatPoint, dragMax);
      return;
    }
    goal_.retreating = false;
  }
  // In the tool's reach: let go so the tool works (it does not while the finger steers).
  if (view_.InReach(*target)) {
    Release();
    return;
  }
  // The no-hit time counts only with the finger up, so a long drive towards the target does not
  // trigger a retreat.
  if (FlatDistance(at, goal_.point) < kTooClose || (!fingerDown_ && now - lastChange_ > kNoHit)) {
    goal_.retreating = true;
    goal_.retreatPoint = goal_.point + FlatDirection(goal_.point, at, kSouth) * kRetreat;
    goal_.until = now + 4.0;
    Steer(goal_.retreatPoint, dragMax);
    return;
  }
  Steer(goal_.point, dragMax);
}

}  // namespace autopilot
