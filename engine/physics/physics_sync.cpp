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

/// True when nothing the full sync looks at differs from the watch.
bool Unchanged(const BodyWatch& w) {
  if (!(SettingsOf(*w.component) == w.settings)) return false;
  if (!(ReadPlacement(*w.transform) == w.placement)) return false;
  if (!w.own) return true;
  return KeyOf(*w.own, w.key.kind) == w.key && FieldsOf(*w.own, w.key.kind) == w.fields;
}

// Asks for the component lines Unchanged() reads. The Transform's and the collider's fields
// are private or in a derived class, so their lines are guessed from the objects' starts: a
// wrong guess costs only the hint.
void Prefetch(const BodyWatch& w) {
  if (!w.state) return;
  __builtin_prefetch(&w.component->mass);
  __builtin_prefetch(reinterpret_cast<const char*>(w.transform) + 48);
  __builtin_prefetch(reinterpret_cast<const char*>(w.transform) + 96);
  if (w.own) __builtin_prefetch(reinterpret_cast<const char*>(w.own) + 48);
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
  s.transform->SetPositionAndRotation(FromBt(frame.getOrigin()), FromBt(frame.getRotation()));
  s.synced = ReadPlacement(*s.transform);
  s.movedAt = pass_;
  return true;
}

void PhysicsSync::SyncIn() {
  // Indexes, not iterators: a re-registration adds. Bodies whose watch shows no change are passed
  // over; the watch array is walked in order and the component lines it reads are fetched a few
  // bodies ahead.
  constexpr size_t kAhead = 8;
  const std::vector<BodyWatch>& watches = builder_.watches();
  for (size_t i = 0; i < watches.size(); ++i) {
    if (i + kAhead < watches.size()) Prefetch(watches[i + kAhead]);
    const BodyWatch& w = watches[i];
    if (!w.state || (w.simple && Unchanged(w))) continue;
    RigidbodyState& b = *w.state;
    SyncBodyIn(b);
    // The colliders on the body's own object, while its state is at hand. A rebuild may
    // change the list; one missed here is looked at in the next step.
    for (size_t j = 0; j < b.solids.size(); ++j)
      if (b.solids[j]->transform == b.transform) SyncCollider(*b.solids[j], true);
    builder_.RefreshWatch(b);
  }
  for (RigidbodyState* b : forced_) {
    builder_.Unpark(*b);
    b->body->setLinearVelocity(b->body->getLinearVelocity() + ToBt(b->pendingVelocityChange));
    b->pendingVelocityChange = Vector3(0, 0, 0);
    if (!b->applied.isKinematic) b->body->activate(true);
  }
  forced_.clear();
  // Loose colliders: a Transform change is known from the hook; the designer fields have no
  // hook and are compared, with the records and components fetched ahead.
  const std::vector<ColliderBody*>& loose = registry_.loose();
  constexpr size_t kRecordAhead = 16, kComponentAhead = 8;
  for (size_t i = 0; i < loose.size(); ++i) {
    if (i + kRecordAhead < loose.size() && loose[i + kRecordAhead])
      __builtin_prefetch(loose[i + kRecordAhead]);
    if (i + kComponentAhead < loose.size() && loose[i + kComponentAhead])
      __builtin_prefetch(reinterpret_cast<const char*>(loose[i + kComponentAhead]->component) + 48);
    ColliderBody* cb = loose[i];
    if (!cb) continue;
    if (!cb->placementChanged && KeyOf(*cb->component, cb->key.kind) == cb->key &&
        FieldsOf(*cb->component, cb->key.kind) == cb->fields)
      continue;
    SyncCollider(*cb, true);
  }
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
  std::vector<BodyWatch>& watches = builder_.watches();
  parented_.clear();
  for (btRigidBody* moved : bullet_.world().moved) {
    RigidbodyState& s = *InfoOf(moved)->body;
    if (!WriteBack(s)) continue;
    watches[s.watch].placement = s.synced;
    if (s.transform->parent()) parented_.push_back(&s);
  }
  for (RigidbodyState* b : parented_) {
    WriteBack(*b);
    watches[b->watch].placement = b->synced;
  }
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
