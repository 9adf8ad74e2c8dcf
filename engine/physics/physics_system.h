#pragma once
// The physics of one World: a Bullet dynamics world behind the Rigidbody, collider and
// CharacterController components. Added to a World on first use (PhysicsSystem::Of); the
// components register in OnEnable and leave in OnDisable.
//
// One fixed step (FixedStep, after the step's FixedUpdates):
//   1. Bodies take their settings and any Transform change made by code since the last step
//      (kinematic bodies follow their Transform); static colliders, triggers and character
//      controllers follow their Transforms; scale and size changes reach the shapes.
//   2. Bullet steps once by dt.
//   3. Dynamic bodies that moved write their placement back to their Transforms; triggers
//      follow (they may hang from a body).
//   4. Trigger overlaps (a trigger with a solid collider or another trigger, whose layers
//      collide) are computed, diffed against the previous step, and the leaves, then the
//      enters, go out in a fixed order: by trigger registration, then by the other collider's
//      registration (a pair of triggers counts once, under the one registered first). Each
//      report goes to every component on the trigger's object (with the other collider) and
//      then to every component on the other collider's object (with the trigger), disabled
//      ones included.
// A pair reports only when at least one side rides on a Rigidbody (kinematic included): static
// ground and props never report to a static trigger, and a volume that code moves needs a
// kinematic Rigidbody to meet them. Colliders riding on the same body never report each other.
// Switching a collider off removes it at once with no leave report; switching it on while
// overlapping reports an enter after the next step. Reports for a collider switched off by an
// earlier report of the same step are skipped.
//
// Between steps Bullet holds the placements of the last step: a Transform moved by code is
// seen by ray casts after the next step.
//
// Determinism: no clock, no randomness, every list in registration order; the same inputs
// give the same results bit for bit.
//
// Cost per step: each body compares its settings, placement and own collider with a compact
// copy (a resting body costs a few cache lines); static colliders and triggers compare their
// Transforms; trigger pairs where neither side moved keep last step's result.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btOverlapFilterCallback;
class btSequentialImpulseConstraintSolver;

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
struct ColliderBody;
struct RigidbodyState;
struct ControllerState;
struct BodyWatch;
class DynamicsWorld;
class PhysicsLayers;

class PhysicsSystem final : public WorldSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// The world's physics, added on first use.
  static PhysicsSystem& Of(World& world);
  /// The world's physics, or nullptr when nothing used physics yet.
  static PhysicsSystem* Find(const World& world);

  /// One fixed step of dt seconds (see the top of this file).
  void FixedStep(float dt) override;

  /// Nearest hit against solid colliders on `layerMask` within `maxDistance` units (rays are
  /// cut at 1e6 units). Allocation-free.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               LayerMask layerMask) const;

  /// Takes the layer names and the collision matrix of `layers`, replacing the matrix (pairs
  /// change at the next step). False with an error line, and nothing changed, when its rows
  /// are inconsistent (a loaded asset never is; one made in code may be).
  bool SetLayers(const PhysicsLayers& layers);
  /// The layer given that name by SetLayers, or −1.
  int NameToLayer(std::string_view name) const;
  /// The name of a layer; empty for unnamed layers and numbers outside 0..31.
  const std::string& LayerToName(int layer) const;

  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  bool LayersCollide(int a, int b) const { return (matrix_[a] >> b) & 1u; }
  /// Units per second squared.
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);

  // Registration, from the components' OnEnable / OnDisable (and destructors).
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(CharacterController& controller);
  void Unregister(CharacterController& controller);

  /// Notes that `state` has a velocity change (AddForce) for the next step.
  void QueueVelocityChange(RigidbodyState& state);
  /// Places a registered body's object at (position, rotation) now, keeping its velocity.
  void Teleport(RigidbodyState& state, const Vector3& position, const Quaternion& rotation);
  /// Moves a controller's capsule to its Transform now.
  void PlaceController(ControllerState& state);

  /// A swept capsule's first contact.
  struct SweepHit {
    float distance = 0;       // units along the sweep
    Vector3 normal{0, 1, 0};  // world, away from the surface hit
    Vector3 point{0, 0, 0};   // world
  };
  /// Sweeps `state`'s capsule (centre `from` to `to`) against solid colliders on `mask`,
  /// ignoring contacts it moves away from. False when nothing is in the way.
  bool SweepController(const ControllerState& state, const Vector3& from, const Vector3& to,
                       LayerMask mask, SweepHit& hit) const;

  /// Bullet collision objects in the world (tests and benchmarks).
  int collisionObjectCount() const;
  /// The Bullet world (benchmarks and debugging).
  btDiscreteDynamicsWorld& bulletWorld();

  /// A trigger overlapping a solid collider or a later-registered trigger (registration
  /// orders, and the colliders).
  struct Pair {
    uint64_t trigger = 0, other = 0;
    Ref<Collider> triggerRef, otherRef;
  };

 private:
  uint64_t NextOrder() { return nextOrder_++; }
  uint32_t MaskOf(uint32_t layers) const;

  // Colliders.
  bool BuildCollider(ColliderBody& cb, Collider& c);
  void PlaceStandalone(ColliderBody& cb, const Vector3& position, const Quaternion& rotation);
  void MakeStandaloneObject(ColliderBody& cb);
  void Attach(ColliderBody& cb, RigidbodyState* body);
  RigidbodyState* NearestBody(const Collider& c, const RigidbodyState* skip) const;
  void DropCollider(ColliderBody& cb);
  void SyncCollider(ColliderBody& cb, bool shapeChecks);
  bool PlacementOf(const ColliderBody& cb, Vector3& position, Quaternion& rotation) const;
  void UpdateChildPlacement(ColliderBody& cb);
  void RefreshProxyInfo(ColliderBody& cb);
  /// Puts the collider in or out of the list synced on its own.
  void Relist(ColliderBody& cb);

  // Bodies.
  void RebuildBody(RigidbodyState& s);
  void ApplySettings(RigidbodyState& s, bool force);
  void UpdateMass(RigidbodyState& s);
  void SyncBodyIn(RigidbodyState& s);
  /// Writes a moved dynamic body's placement to its Transform; false when it did not move.
  bool WriteBack(RigidbodyState& s);
  void RecordSynced(RigidbodyState& s);
  void ApplyGravity(RigidbodyState& s);
  void RefreshWatch(RigidbodyState& s);

  // Steps.
  void Compact();
  void RefreshAllProxies();
  void ComputeOverlaps();
  bool WasOverlapping(uint64_t trigger, uint64_t other) const;
  void DeliverReports();
  void Deliver(const Pair& pair, bool enter);
  bool PairAlive(const Pair& pair) const;

  // Bullet, in construction order (destroyed in reverse).
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btGhostPairCallback> ghostCallback_;
  std::unique_ptr<DynamicsWorld> world_;

  // Registered components (owned; holes are closed at the next step).
  std::vector<std::unique_ptr<ColliderBody>> colliders_;
  std::vector<ColliderBody*> triggers_;
  std::vector<ColliderBody*> loose_;
  std::vector<std::unique_ptr<RigidbodyState>> bodies_;
  std::vector<BodyWatch> watches_;       // one per body, registration order
  std::vector<RigidbodyState*> forced_;  // bodies with a velocity change waiting
  std::vector<std::unique_ptr<ControllerState>> controllers_;
  bool holes_ = false;
  uint64_t nextOrder_ = 1;

  uint32_t matrix_[kLayerCount];
  std::string layerNames_[kLayerCount];
  bool matrixChanged_ = false;
  Vector3 gravity_{0, -9.81f, 0};
  bool gravityChanged_ = false;

  // Trigger pairs of the previous and the current step, sorted; reused buffers.
  std::vector<Pair> previous_, current_, enters_, exits_;
  /// Counts trigger passes; objects note the pass count when they move or change shape.
  uint64_t epoch_ = 1;
  std::vector<Ref<Component>> receivers_;
  std::vector<RigidbodyState*> parented_;
  bool delivering_ = false;
};

}  // namespace engine
