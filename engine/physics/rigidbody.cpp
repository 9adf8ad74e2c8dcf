/*
 * Serves velocity and placement from the Bullet body while the component has a state, and from its
 * own fields and the Transform while it has none. Changed settings are only stored and announced,
 * to be applied at the next step. SetVelocity, SetAngularVelocity and SetPosition reach a
 * registered body at once, while AddForce gathers its changes in the state until the step.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

// The two stored velocities are not among the reflected fields.
BH_REFLECT(Rigidbody) {
  return TypeBuilder<Rigidbody>("Rigidbody")
      .Field<&Rigidbody::mass_>("mass")
      .Field<&Rigidbody::drag_>("drag")
      .Field<&Rigidbody::angularDrag_>("angularDrag")
      .Field<&Rigidbody::useGravity_>("useGravity")
      .Field<&Rigidbody::isKinematic_>("isKinematic")
      .Field<&Rigidbody::freezeRotationX_>("freezeRotationX")
      .Field<&Rigidbody::freezeRotationY_>("freezeRotationY")
      .Field<&Rigidbody::freezeRotationZ_>("freezeRotationZ")
      .Field<&Rigidbody::maxDepenetrationVelocity_>("maxDepenetrationVelocity")
      .Build();
}

Rigidbody::~Rigidbody() {
  if (state) state->system->Unregister(*this);
}

void Rigidbody::OnEnable() {
  PhysicsSystem::Of(world()).Register(*this);
}

void Rigidbody::OnDisable() {
  if (state) state->system->Unregister(*this);
}

void Rigidbody::OnDestroy() {
  if (state) state->system->Unregister(*this);
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
  // Setting the same locks again costs no sync, and a change of several axes is announced once.
  if (x == freezeRotationX_ && y == freezeRotationY_ && z == freezeRotationZ_) return;
  freezeRotationX_ = x;
  freezeRotationY_ = y;
  freezeRotationZ_ = z;
  SettingsChanged();
}

void Rigidbody::SettingsChanged() {
  if (state) state->system->BodyChanged(*state);
}

Vector3 Rigidbody::velocity() const {
  return state ? FromBt(state->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!state) {
    velocity_ = v;
    return;
  }
  if (state->parked()) state->system->Unpark(*state);
  state->body->setLinearVelocity(ToBt(v));
  // Setting a velocity does not wake a sleeping Bullet body, which would then stay where it is.
  // The test reads the applied setting because isKinematic_ may have changed since the last step.
  if (!state->applied.isKinematic) state->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return state ? FromBt(state->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  // Locked axes take no spin, also before the lock reaches Bullet.
  const Vector3 locked(freezeRotationX_ ? 0 : w.x, freezeRotationY_ ? 0 : w.y,
                       freezeRotationZ_ ? 0 : w.z);
  // With only X frozen, a spin of (3, 2, 1) becomes (0, 2, 1) in both branches below.
  if (!state) {
    angularVelocity_ = locked;
    return;
  }
  if (state->parked()) state->system->Unpark(*state);
  state->body->setAngularVelocity(ToBt(locked));
  if (!state->applied.isKinematic) state->body->activate(true);
}

Vector3 Rigidbody::position() const {
  return state ? FromBt(state->ObjectFrame().getOrigin()) : transform().position();
}

void Rigidbody::SetPosition(const Vector3& p) {
  transform().SetPosition(p);
  if (!state) return;
  // The body keeps its rotation; a rotation set on the Transform is taken over at the step.
  state->system->Teleport(*state, p, FromBt(state->ObjectFrame().getRotation()));
  // Marks the new position as already taken over, so the next step does not see it as a fresh
  // Transform change. Only the position is marked, which leaves a changed rotation to be noticed.
  state->synced.position = ReadPlacement(*state->transform).position;
}

void Rigidbody::AddForce(const Vector3& force) {
  if (state) {
    // A zero sum means the state is not waiting yet, so it is queued before the first addition.
    // Adding (1, 0, 0) and then (2, 0, 0) queues it once and leaves (3, 0, 0). Neither branch
    // divides by the mass.
    if (state->pendingVelocityChange == Vector3(0, 0, 0))
      state->system->QueueVelocityChange(*state);
    state->pendingVelocityChange += force;
  } else {
    velocity_ += force;
  }
}

}  // namespace engine
