#include "engine/physics/bullet_parts.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <limits>

#include "engine/physics/physics_system.h"

namespace engine {

/// Layer test for the children of compound bodies (each child shape carries its collider).
bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
  auto* ca = static_cast<const ColliderBody*>(a->getUserPointer());
  auto* cb = static_cast<const ColliderBody*>(b->getUserPointer());
  if (!ca || !cb) return true;
  return ca->system->LayersCollide(ca->key.layer, cb->key.layer);
}

btBroadphasePair* GhostPairs::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
  btGhostPairCallback::addOverlappingPair(p0, p1);
  Note(p0);
  Note(p1);
  return nullptr;
}

void* GhostPairs::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                        btDispatcher* dispatcher) {
  btGhostPairCallback::removeOverlappingPair(p0, p1, dispatcher);
  Note(p0);
  Note(p1);
  return nullptr;
}

void GhostPairs::Note(btBroadphaseProxy* proxy) {
  const btGhostObject* ghost =
      btGhostObject::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
  const ProxyInfo* info = InfoOf(ghost);
  if (!info || info->kind != ProxyKind::kTrigger || !info->collider) return;
  ColliderBody& cb = *info->collider;
  const bool paired = ghost->getNumOverlappingObjects() > 0;
  if (paired && cb.pairedSlot == kNoSlot) {
    cb.pairedSlot = paired_.size();
    paired_.push_back(&cb);
  } else if (!paired && cb.pairedSlot != kNoSlot) {
    paired_[cb.pairedSlot] = paired_.back();
    paired_[cb.pairedSlot]->pairedSlot = cb.pairedSlot;
    paired_.pop_back();
    cb.pairedSlot = kNoSlot;
  }
}

namespace {
/// The body a proxy moves with: the body itself, or the one a trigger rides on.
const RigidbodyState* RidesOn(const ProxyInfo& p) {
  return p.kind == ProxyKind::kBody || p.kind == ProxyKind::kTrigger ? p.body : nullptr;
}
}  // namespace

/// Pairs Bullet keeps track of: solid pairs with a dynamic side whose layers collide, and
/// trigger pairs (with a solid collider or another trigger) whose layers collide, where at
/// least one side rides on a body and the two sides do not ride on the same one.
bool PairWanted(const ProxyInfo& a, const ProxyInfo& b) {
  const bool ta = a.kind == ProxyKind::kTrigger, tb = b.kind == ProxyKind::kTrigger;
  if (ta || tb) {
    if (a.kind == ProxyKind::kController || b.kind == ProxyKind::kController) return false;
    const RigidbodyState* ra = RidesOn(a);
    const RigidbodyState* rb = RidesOn(b);
    if (ra == rb) return false;  // both static, or both on one body
    return (a.mask & b.layers) != 0;
  }
  if (!a.dynamic && !b.dynamic) {
    // A parked body meets kinematic bodies, which wake it when they move; nothing else static.
    auto kinematic = [](const ProxyInfo& p) {
      return p.kind == ProxyKind::kBody && !p.dynamic && !p.parked;
    };
    if (!(a.parked && kinematic(b)) && !(b.parked && kinematic(a))) return false;
  }
  return (a.layers & b.mask) != 0 && (b.layers & a.mask) != 0;
}

namespace {

/// Whether two shapes come closer than `reach`: their bounds first, then each convex part of one
/// against each of the other by GJK distance. A part that is not convex, or a distance GJK does
/// not settle, counts as within reach.
bool PartsWithin(const btCollisionShape& a, const btTransform& aAt, const btCollisionShape& b,
                 const btTransform& bAt, btScalar reach) {
  btVector3 aLo, aHi, bLo, bHi;
  a.getAabb(aAt, aLo, aHi);
  b.getAabb(bAt, bLo, bHi);
  const btVector3 r(reach, reach, reach);
  if (!TestAabbAgainstAabb2(aLo - r, aHi + r, bLo, bHi)) return false;
  if (a.isCompound()) {
    const auto& compound = static_cast<const btCompoundShape&>(a);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      if (PartsWithin(*compound.getChildShape(i), aAt * compound.getChildTransform(i), b, bAt,
                      reach))
        return true;
    return false;
  }
  if (b.isCompound()) return PartsWithin(b, bAt, a, aAt, reach);
  if (!a.isConvex() || !b.isConvex()) return true;
  const auto& ca = static_cast<const btConvexShape&>(a);
  const auto& cb = static_cast<const btConvexShape&>(b);
  btGjkEpaSolver2::sResults result;
  if (!btGjkEpaSolver2::Distance(&ca, aAt, &cb, bAt, bAt.getOrigin() - aAt.getOrigin(), result))
    return true;  // overlapping, or unsettled
  // GJK measures the shapes without their margins.
  return result.distance - ca.getMargin() - cb.getMargin() < reach;
}

}  // namespace

bool Wakes(const btRigidBody& mover, const btCollisionObject& parked, btScalar step) {
  const btScalar linear = mover.getLinearVelocity().length();
  const btScalar angular = mover.getAngularVelocity().length();
  if (mover.isKinematicObject()) {
    if (linear == 0 && angular == 0) return false;
  } else {
    constexpr btScalar kShare = 0.25f;
    if (linear <= kShare * mover.getLinearSleepingThreshold() &&
        angular <= kShare * mover.getAngularSleepingThreshold())
      return false;
  }
  // How far any point of the mover may go in one step, plus the distance at which Bullet makes
  // contact points.
  const btCollisionShape& shape = *mover.getCollisionShape();
  btVector3 centre;
  btScalar radius;
  shape.getBoundingSphere(centre, radius);
  const btScalar reach =
      (linear + angular * (radius + centre.length())) * step + gContactBreakingThreshold;
  return PartsWithin(shape, mover.getWorldTransform(), *parked.getCollisionShape(),
                     parked.getWorldTransform(), reach);
}

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const ProxyInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const ProxyInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b)
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  return PairWanted(*a, *b);
}

Dispatcher::Dispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
  setNearCallback(&Dispatcher::NearCallback);
}

void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a->isKinematicObject() != b->isKinematicObject()) {
    const btCollisionObject* kinematic = a->isKinematicObject() ? a : b;
    const btCollisionObject* other = kinematic == a ? b : a;
    if (btRigidBody::upcast(other) && !other->isStaticOrKinematicObject()) {
      // The kinematic object's bounds as Bullet makes them; the body's are Bullet's own.
      btVector3 lo, hi;
      kinematic->getCollisionShape()->getAabb(kinematic->getWorldTransform(), lo, hi);
      const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                gContactBreakingThreshold);
      const btBroadphaseProxy* proxy = other->getBroadphaseHandle();
      if (!TestAabbAgainstAabb2(lo - threshold, hi + threshold, proxy->m_aabbMin,
                                proxy->m_aabbMax)) {
        if (pair.m_algorithm) {  // as the pair cache frees it
          pair.m_algorithm->~btCollisionAlgorithm();
          dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
          pair.m_algorithm = nullptr;
        }
        return;
      }
    }
  }
  defaultNearCallback(pair, dispatcher, info);
}

// As Bullet's, plus: trigger overlaps are computed after the step, so the step makes no
// contacts for them.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
  if (!a->isActive() && !b->isActive()) return false;
  const ProxyInfo* ia = InfoOf(a);
  const ProxyInfo* ib = InfoOf(b);
  const bool parkedA = ia && ia->parked, parkedB = ib && ib->parked;
  if (parkedA || parkedB) {
    // The other side is awake: a body (the filter pairs a parked one with bodies only).
    const btRigidBody* mover = btRigidBody::upcast(parkedA ? b : a);
    if (!mover) return false;
    if (Wakes(*mover, parkedA ? *a : *b, step)) touched.push_back(parkedA ? ia->body : ib->body);
    if (mover->isKinematicObject()) return false;
  }
  return a->checkCollideWith(b) && b->checkCollideWith(a);
}

namespace {
float LimitOf(const btSolverBody& b) {
  const ProxyInfo* info = InfoOf(b.m_originalBody);
  if (!info || info->kind != ProxyKind::kBody) return std::numeric_limits<float>::infinity();
  return info->body->depenetrationLimit;
}
}  // namespace

void Solver::convertContacts(btPersistentManifold** manifolds, int count,
                             const btContactSolverInfo& info) {
  btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
  for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
    btSolverConstraint& c = m_tmpSolverContactConstraintPool[i];
    if (c.m_rhsPenetration <= 0) continue;
    const float limit = std::min(LimitOf(m_tmpSolverBodyPool[c.m_solverBodyIdA]),
                                 LimitOf(m_tmpSolverBodyPool[c.m_solverBodyIdB]));
    // m_rhsPenetration is the wanted separation speed times the contact's effective mass.
    const btScalar most = limit * c.m_jacDiagABInv;
    if (c.m_rhsPenetration > most) c.m_rhsPenetration = most;
  }
}

void DynamicsWorld::PlaceAabb(btCollisionObject* object) {
  btBroadphaseProxy* proxy = object->getBroadphaseHandle();
  if (!proxy || !(object->isKinematicObject() ||
                  object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT))
    return updateSingleAabb(object);
  btVector3 lo, hi;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                            gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  if (!((hi - lo).length2() < btScalar(1e12))) return updateSingleAabb(object);  // Bullet's check
  const btVector3& haveLo = proxy->m_aabbMin;
  const btVector3& haveHi = proxy->m_aabbMax;
  if (haveLo.x() <= lo.x() && haveLo.y() <= lo.y() && haveLo.z() <= lo.z() &&
      haveHi.x() >= hi.x() && haveHi.y() >= hi.y() && haveHi.z() >= hi.z())
    return;
  constexpr btScalar kWider = 0.5f;
  const btVector3 wider(kWider, kWider, kWider);
  getBroadphase()->setAabb(proxy, lo - wider, hi + wider, m_dispatcher1);
}

void DynamicsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    for (int i = 0; i < m_collisionObjects.size(); ++i)
      PlaceAabb(m_collisionObjects[i]);
    return;
  }
  // Static objects, triggers, controllers and parked bodies are kept asleep and placed by
  // whoever moves them: only the bodies Bullet moves are looked at.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isActive()) PlaceAabb(body);
  }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  // As Bullet's, over the bodies only (kinematic ones are among them) rather than every object.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

void DynamicsWorld::synchronizeMotionStates() {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isKinematicObject()) continue;
    (body->isActive() ? moved : asleep).push_back(body);
  }
}

void IslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
  auto& dynamics = static_cast<DynamicsWorld&>(*world);
  if (!dynamics.bodiesOnlyIslands)
    return btSimulationIslandManager::updateActivationState(world, dispatcher);
  const btAlignedObjectArray<btRigidBody*>& bodies = dynamics.getNonStaticRigidBodies();
  int index = 0;
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody* body = bodies[i];
    if (!body->isStaticOrKinematicObject()) body->setIslandTag(index++);
    body->setCompanionId(-1);
    body->setHitFraction(1);
  }
  initUnionFind(index);
  findUnions(dispatcher, world);
}

void IslandManager::storeIslandActivationState(btCollisionWorld* world) {
  auto& dynamics = static_cast<DynamicsWorld&>(*world);
  if (!dynamics.bodiesOnlyIslands)
    return btSimulationIslandManager::storeIslandActivationState(world);
  const btAlignedObjectArray<btRigidBody*>& bodies = dynamics.getNonStaticRigidBodies();
  int index = 0;
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody* body = bodies[i];
    if (body->isStaticOrKinematicObject()) {
      StaticIslandTag(*body);
      continue;
    }
    body->setIslandTag(getUnionFind().find(index));
    // Where the island pass finds the body among the collision objects.
    getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
    body->setCompanionId(-1);
    ++index;
  }
}

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
  // The base made and owns Bullet's manager; it frees ours the same way.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  m_islandManager = new (btAlignedAlloc(sizeof(IslandManager), 16)) IslandManager();
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  if (!skipSleepingPrediction) return btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    if (!body->isActive()) {
      // Asleep means at rest (Bullet zeroes the velocities): the prediction is the placement,
      // which the continuous bounds of updateSingleAabb read.
      body->setInterpolationWorldTransform(body->getWorldTransform());
      continue;
    }
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

namespace {
/// Contact collection that only notes whether the shapes overlap.
class OverlapResult final : public btManifoldResult {
 public:
  OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
      : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (depth < 0) overlap = true;
  }
  bool overlap = false;
};

// Two convex shapes overlap when GJK finds their cores (the shapes without their margins)
// intersecting or closer than the two margins together: the same rounded shapes that contact
// generation uses (a box's corners are rounded by its margin, at most 4 cm). Boolean GJK never
// needs the penetration depth or a contact manifold, which the contact algorithms build for
// every touching pair: about a tenth of their cost. Nothing is known when GJK fails to converge.
enum class Overlap { No, Yes, Unknown };

Overlap ConvexOverlap(const btConvexShape& a, const btTransform& aAt, const btConvexShape& b,
                      const btTransform& bAt) {
  btGjkEpaSolver2::sResults r;
  if (btGjkEpaSolver2::Distance(&a, aAt, &b, bAt, bAt.getOrigin() - aAt.getOrigin(), r))
    return r.distance < a.getMargin() + b.getMargin() ? Overlap::Yes : Overlap::No;
  return r.status == btGjkEpaSolver2::sResults::Penetrating ? Overlap::Yes : Overlap::Unknown;
}

}  // namespace

bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info,
                   const btCollisionObject* aObject, const btCollisionShape& as,
                   const btTransform& aAt, const btCollisionObject* bObject,
                   const btCollisionShape& bs, const btTransform& bAt) {
  if (as.isConvex() && bs.isConvex()) {
    const Overlap o = ConvexOverlap(static_cast<const btConvexShape&>(as), aAt,
                                    static_cast<const btConvexShape&>(bs), bAt);
    if (o != Overlap::Unknown) return o == Overlap::Yes;
  }
  btCollisionObjectWrapper a(nullptr, &as, aObject, aAt, -1, -1);
  btCollisionObjectWrapper b(nullptr, &bs, bObject, bAt, -1, -1);
  btCollisionAlgorithm* algorithm =
      dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
  if (!algorithm) return false;
  OverlapResult result(&a, &b);
  algorithm->processCollision(&a, &b, info, &result);
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  return result.overlap;
}

bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info,
                   const ColliderBody& trigger, const btTransform& triggerAt,
                   const btCollisionObject* other, const ColliderBody& solid,
                   const btTransform& solidAt) {
  return ShapesOverlap(dispatcher, info, trigger.object.get(), *trigger.shape, triggerAt, other,
                       *solid.shape, solidAt);
}

}  // namespace engine
