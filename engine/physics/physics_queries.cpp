// Ray casts, capsule sweeps and box overlaps. Rays and sweeps walk the broadphase along the ray
// (its persistent stacks make this allocation-free), box overlaps walk it by the box's bounds
// (on the stack); each tests every candidate collider's own shape at its own placement, so every
// hit names its collider, also for bodies made of several.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {

// Caps an infinite or huge maxDistance, so that the end point of the ray stays finite.
constexpr float kMaxRayLength = 1e6f;

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Fills in what the broadphase walk reads from the callback. The two points must differ, since
// their difference is normalized. A zero direction component gets a large finite inverse instead
// of a division by zero. The limit is a length, not a fraction: from (0,0,0) to (0,0,10) it is 10.
void SetupRay(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
  btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = dir.dot(to - from);
}

/// Calls `test(collider, placement)` for each solid collider behind a broadphase object: its
/// static collider, or each solid of its body. Objects that are not ours, triggers and
/// controllers give none.
template <typename Test>
void ForEachSolid(const btCollisionObject* object, Test&& test) {
  const ProxyInfo* info = InfoOf(object);
  if (!info) return;
  if (info->kind == ProxyKind::kStatic) {
    test(*info->collider, object->getWorldTransform());
  } else if (info->kind == ProxyKind::kBody) {
    const btTransform& frame = object->getWorldTransform();
    for (const ColliderBody* c : info->body->solids)
      test(*c, frame * c->local);
  }
}

/// Closest ray hit over the colliders that a RayQuery feeds it, one at a time.
class RayResult final : public btCollisionWorld::RayResultCallback {
 public:
  // After the first hit only a strictly nearer one replaces it, so on a tie the collider tested
  // first stays. The returned fraction becomes the limit for the rest of the cast.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction && collider) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // A normal in the shape's own frame is turned by the placement that Test stored in `basis`
    // just before the cast.
    normal = normalInWorld ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
    collider = current;
    return r.m_hitFraction;
  }
  const ColliderBody* current = nullptr;
  btMatrix3x3 basis;
  const ColliderBody* collider = nullptr;
  btVector3 normal{0, 1, 0};
};

class RayQuery final : public btBroadphaseRayCallback {
 public:
  RayQuery(const btVector3& from, const btVector3& to, uint32_t mask)
      : from_(btMatrix3x3::getIdentity(), from), to_(btMatrix3x3::getIdentity(), to), mask_(mask) {
    SetupRay(*this, from, to);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    ForEachSolid(object, [&](const ColliderBody& c, const btTransform& placement) {
      Test(object, c, placement);
    });
    return true;
  }
  RayResult result;

 private:
  void Test(btCollisionObject* object, const ColliderBody& c, const btTransform& placement) {
    // The mask is checked per collider, because the solids of one body can be on different layers.
    if (!((mask_ >> c.key.layer) & 1u)) return;
    if (c.shape->getShapeType() == BOX_SHAPE_PROXYTYPE && TestBox(object, c, placement)) return;
    result.current = &c;
    result.basis = placement.getBasis();
    btCollisionWorld::rayTestSingle(from_, to_, object, c.shape.get(), placement, result);
  }
  // Boxes, the commonest ground and wall, by the slab test in the box's own frame: exact, and a
  // fraction of the iterative convex cast. A ray that starts inside is left to that cast, which
  // decides such rays for every shape. True when the box is decided.
  bool TestBox(btCollisionObject* object, const ColliderBody& c, const btTransform& placement) {
    const btVector3 half = static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin();
    const btTransform toLocal = placement.inverse();
    // The direction is not normalized, so the slab values below are fractions of the whole ray and
    // compare directly with m_closestHitFraction.
    const btVector3 a = toLocal * from_.getOrigin(), d = toLocal * to_.getOrigin() - a;
    if (std::abs(a.x()) <= half.x() && std::abs(a.y()) <= half.y() && std::abs(a.z()) <= half.z())
      return false;
    // Starting from the range 0 to 1 limits the test to the segment: a box behind the start gets a
    // negative exit and one past the end an entry above 1, and both count as misses.
    btScalar enter = 0, exit = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(d[i]) < btScalar(1e-12)) {
        if (std::abs(a[i]) > half[i]) return true;  // parallel to this slab and outside it
        continue;
      }
      // With half extent 1, start −5 and a ray of 10 along this axis, t0 = 0.4 and t1 = 0.6: the
      // ray enters at distance 4 and `side` is −1, facing back at the start.
      btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
      // A ray running in the negative direction meets the far plane first, so the two are swapped
      // to keep t0 as the entry.
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = i;
        side = d[i] > 0 ? -1 : 1;
      }
      exit = std::min(exit, t1);
      if (enter > exit) return true;
    }
    // With no entry face there is no normal to report, and an entry no nearer than the best hit
    // changes nothing. The box is still decided, so no convex cast follows.
    if (axis < 0 || enter >= result.m_closestHitFraction) return true;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    result.m_closestHitFraction = enter;
    result.m_collisionObject = object;
    result.normal = placement.getBasis() * n;
    result.collider = &c;
    return true;
  }

  btTransform from_, to_;
  uint32_t mask_;
};

/// Closest blocking contact of a swept capsule.
class SweepResult final : public btCollisionWorld::ConvexResultCallback {
 public:
  explicit SweepResult(const btVector3& dir) : dir_(dir) {}
  // The direction is a unit vector, so the dot product is a cosine and the small negative limit
  // also lets through contacts that are almost parallel. Returning the old fraction for a rejected
  // contact keeps the sweep open for a blocking one further on.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
    // Contacts the capsule slides along or moves away from do not block it.
    if (n.dot(dir_) > -1e-3f) return m_closestHitFraction;
    if (hit && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = n;
    // Despite its name, Bullet gives the hit point of a convex sweep in world space, so it needs
    // no transform.
    point = r.m_hitPointLocal;
    hit = true;
    return r.m_hitFraction;
  }
  btMatrix3x3 basis;
  bool hit = false;
  btVector3 normal{0, 1, 0};
  btVector3 point{0, 0, 0};

 private:
  btVector3 dir_;
};

// Sweeps the controller's capsule between two placements that have no rotation, so the capsule
// stays upright in world axes.
class SweepQuery final : public btBroadphaseRayCallback {
 public:
  SweepQuery(const ControllerState& self, const btVector3& from, const btVector3& to, uint32_t mask)
      : self_(self),
        from_(btMatrix3x3::getIdentity(), from),
        to_(btMatrix3x3::getIdentity(), to),
        mask_(mask),
        result((to - from).normalized()) {
    SetupRay(*this, from, to);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const ProxyInfo* info = InfoOf(object);
    if (!info) return true;
    switch (info->kind) {
      case ProxyKind::kStatic:
        if (InMask(info->collider->key.layer))
          Test(object, info->collider->shape.get(), object->getWorldTransform());
        break;
      case ProxyKind::kBody: {
        const btTransform& frame = object->getWorldTransform();
        for (const ColliderBody* c : info->body->solids)
          if (InMask(c->key.layer)) Test(object, c->shape.get(), frame * c->local);
        break;
      }
      // The sweeping controller skips itself, as it would otherwise hit its own capsule at the
      // start. Other controllers block only when the mask includes layer 0.
      case ProxyKind::kController:
        if (info->controller != &self_ && InMask(0))
          Test(object, object->getCollisionShape(), object->getWorldTransform());
        break;
      case ProxyKind::kTrigger:
        break;
    }
    return true;
  }

 private:
  bool InMask(int layer) const { return (mask_ >> layer) & 1u; }
  void Test(btCollisionObject* object, const btCollisionShape* shape, const btTransform& at) {
    // Must be set before each query, since the result turns local normals by it.
    result.basis = at.getBasis();
    btCollisionWorld::objectQuerySingle(self_.shape.get(), from_, to_, object, shape, at, result,
                                        0);
  }
  const ControllerState& self_;
  btTransform from_, to_;
  uint32_t mask_;

 public:
  SweepResult result;
};

/// Whether a box overlaps any solid collider on the mask. Without `wantPush` it stops at the
/// first; with it, it visits them all and keeps the shortest move out of the deepest.
class BoxQuery final : public btBroadphaseAabbCallback {
 public:
  BoxQuery(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info, const btBoxShape& box,
           const btTransform& at, uint32_t mask, bool wantPush)
      : dispatcher_(dispatcher), info_(info), box_(box), at_(at), mask_(mask), wantPush_(wantPush) {
    self_.setCollisionShape(const_cast<btBoxShape*>(&box));
    self_.setWorldTransform(at);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    ForEachSolid(object, [&](const ColliderBody& c, const btTransform& placement) {
      Test(object, c, placement);
    });
    return wantPush_ || !hit;
  }
  bool hit = false;
  /// Moves the box out of the deepest collider it overlaps; zero when that is not known.
  btVector3 push{0, 0, 0};

 private:
  void Test(const btCollisionObject* object, const ColliderBody& c, const btTransform& placement) {
    if ((hit && !wantPush_) || !((mask_ >> c.key.layer) & 1u)) return;
    if (!ShapesOverlap(dispatcher_, info_, &self_, box_, at_, object, *c.shape, placement)) return;
    hit = true;
    if (!wantPush_ || !c.shape->isConvex()) return;
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Penetration(&box_, at_, static_cast<const btConvexShape*>(c.shape.get()),
                                      placement, placement.getOrigin() - at_.getOrigin(), r))
      return;
    // The box's deepest point inside the collider goes to the collider's point deepest in it.
    const btVector3 out = r.witnesses[1] - r.witnesses[0];
    if (out.length2() > push.length2()) push = out;
  }
  btCollisionDispatcher& dispatcher_;
  const btDispatcherInfo& info_;
  const btBoxShape& box_;
  btTransform at_;
  uint32_t mask_;
  bool wantPush_;
  btCollisionObject self_;  // stands in for the box where Bullet's algorithms want an object
};

}  // namespace

bool PhysicsSystem::CheckBox(const Vector3& center, const Vector3& halfExtents,
                             const Quaternion& orientation, LayerMask layerMask,
                             Vector3* push) const {
  if (push) *push = Vector3(0, 0, 0);
  if (!Finite(center) || !Finite(halfExtents) || !(halfExtents.x > 0) || !(halfExtents.y > 0) ||
      !(halfExtents.z > 0) || layerMask.value == 0)
    return false;
  const btBoxShape box(ToBt(halfExtents));
  const btTransform at(ToBt(orientation).normalized(), ToBt(center));
  btVector3 lo, hi;
  box.getAabb(at, lo, hi);
  BoxQuery query(bullet_->dispatcher(), bullet_->world().getDispatchInfo(), box, at,
                 layerMask.value, push != nullptr);
  bullet_->broadphase().aabbTest(lo, hi, query);
  if (push) *push = FromBt(query.push);
  return query.hit;
}

// Returns false, with `hit` untouched, for a zero direction, a start that is not finite, a
// distance that is not above zero (NaN included) or a ray that meets nothing.
bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                            float maxDistance, LayerMask layerMask) const {
  const Vector3 dir = math::Normalize(direction);
  if (dir == Vector3(0, 0, 0) || !Finite(origin) || !(maxDistance > 0)) return false;
  const float length = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayQuery query(from, to, layerMask.value);
  bullet_->broadphase().rayTest(from, to, query);
  const ColliderBody* c = query.result.collider;
  if (!c) return false;
  // The fraction is of the capped length: 0.25 of a 40 unit ray is a distance of 10.
  const float fraction = query.result.m_closestHitFraction;
  hit.distance = fraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = math::Normalize(FromBt(query.result.normal));
  hit.collider = c->component;
  return true;
}

// A move of 1e-7 or less counts as no hit, which also keeps SweepQuery from normalizing a zero
// vector. `hit` is written only on success.
bool PhysicsSystem::SweepController(const ControllerState& s, const Vector3& from,
                                    const Vector3& to, LayerMask mask, SweepHit& hit) const {
  const btVector3 a = ToBt(from), b = ToBt(to);
  const btScalar length = (b - a).length();
  if (!(length > 1e-7f)) return false;
  SweepQuery query(s, a, b, mask.value);
  btVector3 lo, hi;
  // The capsule's bounds around the origin widen the broadphase ray, so objects beside the centre
  // line become candidates too.
  s.shape->getAabb(btTransform::getIdentity(), lo, hi);
  bullet_->broadphase().rayTest(a, b, query, lo, hi);
  if (!query.result.hit) return false;
  hit.distance = query.result.m_closestHitFraction * length;
  hit.normal = FromBt(query.result.normal);
  hit.point = FromBt(query.result.point);
  return true;
}

}  // namespace engine
