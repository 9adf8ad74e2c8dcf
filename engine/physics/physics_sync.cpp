#include "engine/physics/physics_sync.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shapes.h"
#include "engine/physics/physics_builder.h"
#include "engine/physics/physics_registry.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

/// Child placements closer than this to the applied one are left alone (world units).
constexpr float kPlacementTolerance = 1e-5f;

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void PhysicsSync::UpdateChildPlacement(ColliderBody& cb) {
  RigidbodyState& s = *cb.attached;
  if (cb.childIndex < 0 || !s.compound) return;
  const Placement& body = s.synced;
  const Quaternion inv = glm::inverse(body.rotation);
  const btTransform objectLocal = MakeTransform(
      inv * (PointOf(cb.seen, cb.fields.center) - body.position), inv * cb.seen.rotation);
  const btTransform local = btTransform(btMatrix3x3::getIdentity(), -s.com) * objectLocal;
  const bool moved =
      (local.getOrigin() - cb.local.getOrigin()).length2() >
          kPlacementTolerance * kPlacementTolerance ||
      std::abs(local.getRotation().dot(cb.local.getRotation())) < 1 - kPlacementTolerance;
  if (!moved) return;
  builder_.Unpark(s);
  cb.local = local;
  s.movedAt = pass_;
  s.compound->updateChildTransform(cb.childIndex, local, true);
  if (s.link.linked()) bullet_.world().PlaceAabb(s.body.get());
}

void PhysicsSync::SyncCollider(ColliderBody& cb, bool shapeChecks) {
  Collider& c = *cb.component;
  // A body's own object was read by the body's sync of this step.
  const bool onBodyObject = cb.onBodyObject();
  Placement seen = cb.seen;
  if (onBodyObject) {
    seen = cb.attached->synced;
  } else if (cb.placementChanged) {
    // Cleaning the world values re-arms the Transform's change hook.
    cb.placementChanged = false;
    cb.transform->localToWorldMatrix();
    seen = ReadPlacement(*cb.transform);
  }
  bool moved = !(seen == cb.seen);
  cb.seen = seen;
  if (shapeChecks) {
    if (KeyOf(c, cb.key.kind) != cb.key) {
      // Another kind of collider now: switch it off and on.
      registry_.DropCollider(cb);
      registry_.Register(c);
      return;
    }
    const ShapeFields fields = FieldsOf(c, cb.key.kind);
    if (!(fields == cb.fields) || seen.scale != cb.scale) {
      if (cb.solidOnBody()) builder_.Unpark(*cb.attached);
      const ShapeDims dims = ComputeDims(fields, cb.key, seen.scale);
      if (!DimsFinite(dims) || !Finite(fields.center)) {
        log::Error(
            "physics: {0} on {1}: size, center or scale is not finite; the collider is "
            "off",
            c.Type().name, c.gameObject().Name());
        registry_.DropCollider(cb);
        return;
      }
      const bool recentred = fields.center != cb.fields.center;
      const bool resized = !(dims == cb.dims);
      cb.fields = fields;
      cb.scale = seen.scale;
      cb.dims = dims;
      if (resized) ApplyDims(cb);
      cb.movedAt = pass_;
      moved = true;
      if (cb.solidOnBody()) {
        RigidbodyState& s = *cb.attached;
        if (recentred) {
          builder_.RebuildBody(s);
          return;
        }
        if (s.compound && cb.childIndex >= 0) {
          if (onBodyObject)
            cb.local =
                btTransform(btMatrix3x3::getIdentity(), ToBt(cb.scale * cb.fields.center) - s.com);
          s.compound->updateChildTransform(cb.childIndex, cb.local, true);
        }
        builder_.UpdateMass(s);
        s.movedAt = pass_;
        if (s.link.linked()) bullet_.world().PlaceAabb(s.body.get());
      }
    }
  }
  if (!moved) return;
  if (cb.solidOnBody()) {
    if (!onBodyObject) UpdateChildPlacement(cb);
    return;
  }
  const Vector3 p = PointOf(seen, cb.fields.center);
  if (Finite(p)) builder_.PlaceStandalone(cb, p, seen.rotation);
}

void PhysicsSync::SyncBodyIn(RigidbodyState& s) {
  builder_.ApplySettings(s, false);
  const Placement now = ReadPlacement(*s.transform);
  if (now.position != s.synced.position || now.rotation != s.synced.rotation) {
    if (s.applied.isKinematic) {
      // Bullet derives the kinematic velocity from the move, so bodies it touches are pushed.
      s.body->setWorldTransform(MakeTransform(now.position, now.rotation) *
                                btTransform(btMatrix3x3::getIdentity(), s.com));
      s.movedAt = pass_;
    } else {
      builder_.Teleport(s, now.position, now.rotation);
    }
  }
  s.synced = now;
}

bool PhysicsSync::WriteBack(RigidbodyState& s) {
  if (s.applied.isKinematic || !s.body->isActive()) return false;
  const btTransform frame = s.ObjectFrame();
  s.writingBack = true;
  s.transform->SetPositionAndRotation(FromBt(frame.getOrigin()), FromBt(frame.getRotation()));
  s.writingBack = false;
  s.synced = ReadPlacement(*s.transform);
  s.movedAt = pass_;
  return true;
}

void PhysicsSync::SyncIn() {
  // Only what changed since the last step is listed. Indexes, not iterators: a collider that
  // changes kind registers again, which lists it.
  const std::vector<RigidbodyState*>& bodies = registry_.changedBodies();
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (!bodies[i]) continue;
    RigidbodyState& b = *bodies[i];
    SyncBodyIn(b);
    // The colliders on the body's own object, while its state is at hand. A rebuild may
    // change the list; one missed here is looked at in the next step.
    for (size_t j = 0; j < b.solids.size(); ++j)
      if (b.solids[j]->transform == b.transform) SyncCollider(*b.solids[j], true);
  }
  for (RigidbodyState* b : forced_) {
    builder_.Unpark(*b);
    b->body->setLinearVelocity(b->body->getLinearVelocity() + ToBt(b->pendingVelocityChange));
    b->pendingVelocityChange = Vector3(0, 0, 0);
    if (!b->applied.isKinematic) b->body->activate(true);
  }
  forced_.clear();
  const std::vector<ColliderBody*>& colliders = registry_.changedColliders();
  for (size_t i = 0; i < colliders.size(); ++i)
    if (colliders[i]) SyncCollider(*colliders[i], true);
  registry_.ClearChanged();
  const auto& controllers = registry_.controllers();
  for (size_t i = 0; i < controllers.size(); ++i)
    if (controllers[i]) builder_.PlaceController(*controllers[i]);
}

void PhysicsSync::SyncOut() {
  // Parked bodies that something moving touched come back for the next step; bodies that fell
  // asleep are parked.
  for (RigidbodyState* s : bullet_.dispatcher().touched)
    builder_.Unpark(*s);
  for (btRigidBody* body : bullet_.world().asleep)
    builder_.Park(*InfoOf(body)->body);
  // Bodies under a moved parent are written again.
  parented_.clear();
  for (btRigidBody* moved : bullet_.world().moved) {
    RigidbodyState& s = *InfoOf(moved)->body;
    if (WriteBack(s) && s.transform->parent()) parented_.push_back(&s);
  }
  for (RigidbodyState* b : parented_)
    WriteBack(*b);
  // Only triggers whose Transform changed (a body moved them, or code did) follow.
  const std::vector<ColliderBody*>& moved = registry_.movedTriggers();
  for (size_t i = 0; i < moved.size(); ++i)
    if (moved[i] && moved[i]->placementChanged) SyncCollider(*moved[i], false);
  registry_.ClearMovedTriggers();
}

void PhysicsSync::QueueVelocityChange(RigidbodyState& s) {
  forced_.push_back(&s);
}

void PhysicsSync::Forget(RigidbodyState& s) {
  std::erase(forced_, &s);
}

}  // namespace engine
