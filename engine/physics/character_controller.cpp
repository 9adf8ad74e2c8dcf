/*
 * Moves a capsule through the world with convex sweeps instead of letting the solver push it. Move
 * syncs the placed position, has a short-lived Mover work out where the capsule ends up, then
 * writes the displacement to the transform and places the controller again. A pass only computes a
 * position, so it can be thrown away and redone from the same start. Everything hangs on `state`:
 * while it is null, Move logs an error and does nothing.
 */
#include "engine/physics/character_controller.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

BH_REFLECT(CharacterController) {
  return TypeBuilder<CharacterController>("CharacterController")
      .Field<&CharacterController::radius>("radius")
      .Field<&CharacterController::height>("height")
      .Field<&CharacterController::center>("center")
      .Field<&CharacterController::stepOffset>("stepOffset")
      .Field<&CharacterController::slopeLimit>("slopeLimit")
      .Field<&CharacterController::skinWidth>("skinWidth")
      .Field<&CharacterController::collisionMask>("collisionMask")
      .Build();
}

namespace {

constexpr int kSlideIterations = 4;
constexpr float kMinMove = 1e-6f;

struct PassResult {
  Vector3 position{0, 0, 0};
  bool landed = false;
  Vector3 landingNormal{0, 1, 0};
};

/// The sweeps of one Move, against one controller's capsule.
class Mover {
 public:
  // The capsule stops half a skin short of what it meets, while Grounded probes a full skin: with
  // skinWidth 0.02 it rests 0.01 above a flat floor and the 0.02 probe still reaches it.
  Mover(const PhysicsSystem& physics, const ControllerState& state, const CharacterController& cc)
      : physics_(physics), state_(state), cc_(cc), gap_(0.5f * cc.skinWidth) {}

  /// Moves straight until blocked; returns the position kept `gap_` short of the contact.
  Vector3 Straight(const Vector3& from, const Vector3& delta, PhysicsSystem::SweepHit* hitOut) {
    PhysicsSystem::SweepHit hit;
    if (!physics_.SweepController(state_, from, from + delta, cc_.collisionMask, hit))
      return from + delta;
    if (hitOut) *hitOut = hit;
    const float length = math::Magnitude(delta);
    // A contact nearer than the gap gives no travel, not a step back: a hit at 0.005 with a gap of
    // 0.01 yields 0.
    return from + delta / length * std::max(0.0f, hit.distance - gap_);
  }

  /// Slides along what it meets; surfaces steeper than the slope limit act as upright walls.
  Vector3 Slide(Vector3 pos, Vector3 remaining) {
    for (int i = 0; i < kSlideIterations; ++i) {
      const float length = math::Magnitude(remaining);
      if (length < kMinMove) break;
      PhysicsSystem::SweepHit hit;
      if (!physics_.SweepController(state_, pos, pos + remaining, cc_.collisionMask, hit)) {
        pos += remaining;
        break;
      }
      const Vector3 dir = remaining / length;
      const float travel = std::max(0.0f, hit.distance - gap_);
      pos += dir * travel;
      Vector3 n = hit.normal;
      if (!Walkable(n)) {
        // Dropping y keeps a steep slope from turning sideways motion into a climb. A normal with
        // no sideways part, such as a flat ceiling's, leaves no wall to slide along, so the slide
        // ends.
        n = math::Normalize(Vector3(n.x, 0, n.z));
        if (n == Vector3(0, 0, 0)) break;
      }
      remaining -= dir * travel;
      // Removes the part heading into the surface: 0.6 left along x against the normal (-0.8, 0,
      // 0.6) becomes (0.216, 0, 0.288), which runs along the wall.
      remaining -= n * math::Dot(remaining, n);
    }
    return pos;
  }

  /// Up by the lift (and any upward motion), sideways, down by the lift (and any downward
  /// motion).
  PassResult Pass(const Vector3& start, const Vector3& motion, float lift) {
    const float vertical = motion.y;
    const Vector3 sideways(motion.x, 0, motion.z);
    Vector3 pos = start;
    const float rise = std::max(vertical, 0.0f) + lift;
    if (rise > 0) pos = Straight(pos, Vector3(0, rise, 0), nullptr);
    // Counts only the lift achieved, so the fall takes back no more than that: with a lift of 0.3
    // stopped by a ceiling after 0.1, a level move comes down 0.1.
    const float liftUsed = std::max(0.0f, pos.y - start.y - std::max(vertical, 0.0f));
    pos = Slide(pos, sideways);
    PassResult result;
    const float fall = liftUsed + std::max(-vertical, 0.0f);
    if (fall > 0) {
      PhysicsSystem::SweepHit hit;
      // Straight fills `hit` only when blocked, so a distance still negative afterwards means the
      // fall met nothing.
      hit.distance = -1;
      pos = Straight(pos, Vector3(0, -fall, 0), &hit);
      result.landed = hit.distance >= 0;
      result.landingNormal = hit.normal;
    }
    result.position = pos;
    return result;
  }

  bool Grounded(const Vector3& pos) {
    PhysicsSystem::SweepHit hit;
    return physics_.SweepController(state_, pos, pos - Vector3(0, cc_.skinWidth, 0),
                                    cc_.collisionMask, hit);
  }

  bool Walkable(const Vector3& normal) const {
    return math::Angle(normal, math::kUp) <= cc_.slopeLimit;
  }

 private:
  const PhysicsSystem& physics_;
  const ControllerState& state_;
  const CharacterController& cc_;
  float gap_;
};

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

CharacterController::~CharacterController() {
  if (state) state->system->Unregister(*this);
}

void CharacterController::OnEnable() {
  PhysicsSystem::Of(world()).Register(*this);
}

void CharacterController::OnDisable() {
  if (state) state->system->Unregister(*this);
}

void CharacterController::OnDestroy() {
  if (state) state->system->Unregister(*this);
}

float CharacterController::Move(const Vector3& motion) {
  if (!state) {
    log::Error(
        "physics: CharacterController on {0}: Move needs an enabled controller on an "
        "active object",
        gameObject().Name());
    return 0;
  }
  // Either early return leaves grounded_ and velocity_ as the last completed Move set them.
  if (!Finite(motion)) {
    log::Error("physics: CharacterController on {0}: Move motion must be finite, got {1}",
               gameObject().Name(), math::ToString(motion));
    return 0;
  }
  PhysicsSystem& physics = *state->system;
  physics.PlaceController(*state);  // follow code moves and size changes first
  Mover mover(physics, *state, *this);
  const Vector3 start = state->placedPosition;
  const bool sideways = motion.x * motion.x + motion.z * motion.z > kMinMove * kMinMove;
  PassResult result = mover.Pass(start, motion, sideways ? stepOffset : 0);
  if (sideways && stepOffset > 0 && result.landed && !mover.Walkable(result.landingNormal))
    result = mover.Pass(start, motion, 0);  // no stepping onto steep ground
  const Vector3 moved = result.position - start;
  grounded_ = mover.Grounded(result.position);
  // Adds the displacement instead of storing the swept position, because the capsule's centre is
  // offset from the object's origin by `center`.
  transform().SetPosition(transform().position() + moved);
  physics.PlaceController(*state);
  const float dt = world().time().deltaTime;
  // Based on the displacement achieved, not the one asked for; a frame of zero length gives zero
  // instead of a division by it.
  velocity_ = dt > 0 ? moved / dt : Vector3(0, 0, 0);
  return math::Magnitude(moved);
}

}  // namespace engine
