#pragma once
// Our customisations of Bullet's pipeline for the physics module:
//   - OverlapFilter decides which broadphase pairs Bullet keeps: solid pairs with a dynamic side
//     whose layers collide, and trigger pairs (with a solid or a trigger) whose layers collide,
//     where at least one side rides on a body and not both on the same one.
//   - Dispatcher makes no contacts for trigger pairs during the step (their overlaps are
//     computed after it), meets kinematic objects by their own bounds, and notes the parked
//     bodies that something moving touches or is about to touch.
//   - Solver applies each body's maxDepenetrationVelocity to the split-impulse push.
//   - ChildShapesCollide applies the layer matrix to the children of compound bodies.
//   - DynamicsWorld notes which dynamic bodies moved in a step and which fell asleep, in the
//     walk over the bodies that Bullet makes at the end of every step anyway (we use no motion
//     states), and does not integrate sleeping bodies.
//   - IslandManager walks only the non-static bodies in the island pass, not every collision
//     object: static colliders, triggers and parked bodies cost it nothing.
//   - GhostPairs keeps the triggers' overlap lists, as Bullet's ghost callback does, and knows
//     which triggers have any pair at all.
//   - ShapesOverlap is the exact overlap test of a trigger (or a query's box) and a solid
//     collider.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <vector>

#include "engine/physics/physics_state.h"

namespace engine {

bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b);
bool PairWanted(const ProxyInfo& a, const ProxyInfo& b);

class OverlapFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* configuration);
  /// A pair with a parked side makes contacts only with a dynamic body, for which the parked
  /// one is static ground this step; the parked body is noted in `touched` when the other side
  /// touches it or will within the step (see Wakes).
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  /// Parked bodies touched by something moving during the last step (repeats possible). The
  /// caller clears it before stepping.
  std::vector<RigidbodyState*> touched;
  /// The step's length in seconds, set by the caller before stepping.
  btScalar step = 0;

 private:
  /// As Bullet's, except that a kinematic object and a dynamic body are looked at only while
  /// the kinematic one's own bounds (not the wider ones the broadphase holds, see
  /// DynamicsWorld::PlaceAabb) meet the body's: Bullet keeps awake every body that an awake
  /// kinematic object has a contact manifold with, touching or not.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
};

/// Whether `mover`, paired with a parked body, wakes it: when it moves enough (a kinematic body
/// at all, a dynamic one faster than a quarter of its sleeping thresholds, so a body resting on
/// a parked one leaves it parked) and its shape is within what any of its points can cover in
/// `step` seconds of the parked body's shape, plus Bullet's contact distance. So it wakes the
/// step before contact, and is a body again when Bullet meets the two; a mover passing by,
/// however near its bounds come, leaves it parked.
bool Wakes(const btRigidBody& mover, const btCollisionObject& parked, btScalar step);

class Solver final : public btSequentialImpulseConstraintSolver {
 protected:
  void convertContacts(btPersistentManifold** manifolds, int count,
                       const btContactSolverInfo& info) override;
};

/// Bullet's ghost-pair callback, plus the list of triggers whose ghost has broadphase pairs,
/// in no order: a trigger without pairs overlaps nothing, so the trigger test passes it over.
class GhostPairs final : public btGhostPairCallback {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                              btDispatcher* dispatcher) override;
  const std::vector<ColliderBody*>& paired() const { return paired_; }

 private:
  void Note(btBroadphaseProxy* proxy);
  std::vector<ColliderBody*> paired_;
};

/// Bullet's island pass (STATIC_SIMULATION_ISLAND_OPTIMIZATION form) over the world's
/// non-static bodies instead of every collision object. Bullet gives each static object island
/// tag −1 in every pass; here a static object keeps the −1 it was made with, and a body that
/// becomes static on leaving the non-static list (parked) is given it then (StaticIslandTag).
/// The dynamic bodies are numbered in the non-static list's order, not the collision objects'.
class IslandManager final : public btSimulationIslandManager {
 public:
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* world) override;
};
/// Marks an object as static for the island pass (a kinematic body, or one that left the
/// non-static list).
inline void StaticIslandTag(btCollisionObject& object) {
  object.setIslandTag(-1);
  object.setCompanionId(-2);
}

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  /// As Bullet's, with our IslandManager.
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* configuration);
  /// The dynamic bodies awake at the end of the last step, and those asleep that are not
  /// parked, in Bullet's order. The caller clears both before stepping.
  std::vector<btRigidBody*> moved, asleep;
  /// Bullet integrates sleeping bodies too (at zero velocity, to where they are); we skip them.
  /// False gives Bullet's own integration, for comparing against it.
  bool skipSleepingPrediction = true;
  /// Our island pass over the non-static bodies; false gives Bullet's over every object.
  bool bodiesOnlyIslands = true;

  /// Tells the broadphase where `object` is now. Kinematic bodies and triggers, which code
  /// moves every step, are given bounds 0.5 m wider on every side and are left alone while they
  /// stay inside them: the broadphase re-sorts them a few times a metre instead of every step.
  /// Wider bounds only add candidate pairs, which the exact shape tests then settle. Everything
  /// else gets Bullet's own tight bounds.
  void PlaceAabb(btCollisionObject* object);

 protected:
  void updateAabbs() override;
  void saveKinematicState(btScalar timeStep) override;
  void synchronizeMotionStates() override;
  void predictUnconstraintMotion(btScalar timeStep) override;
};

/// Whether the trigger's shape at `triggerAt` overlaps the other collider's shape (a solid or a
/// trigger) at `solidAt` (strictly: touching is not overlapping). `other` is the Bullet object
/// that collider belongs to.
bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info,
                   const ColliderBody& trigger, const btTransform& triggerAt,
                   const btCollisionObject* other, const ColliderBody& solid,
                   const btTransform& solidAt);
/// The same for any two shapes, each with the Bullet object it belongs to (or stands in for).
bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info,
                   const btCollisionObject* aObject, const btCollisionShape& as,
                   const btTransform& aAt, const btCollisionObject* bObject,
                   const btCollisionShape& bs, const btTransform& bAt);

}  // namespace engine
