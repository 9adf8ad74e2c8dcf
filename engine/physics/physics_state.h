#pragma once
// Private state of the physics module: the Bullet objects behind the components. Included only
// by the module's own sources (and benchmarks), never by game code.
//
// Mapping:
//   - Rigidbody -> one btRigidBody. Its shape is the single solid collider's shape when that
//     collider sits on the body's own object without a centre offset, else a btCompoundShape
//     with one child per solid collider. The body frame is the object's placement shifted to
//     the centre of mass of the colliders (volume weighted), so bodies spin about their middle.
//   - Solid collider without a body -> a static btCollisionObject following its Transform.
//   - Trigger collider -> a btGhostObject of its own, always, also when it moves with a body;
//     its overlaps are computed after each step from the ghost's broadphase pairs.
//   - CharacterController -> a kinematic capsule that bodies bump into; not a Collider, so
//     triggers and ray casts do not see it.
//   - A body asleep is parked: it stays in the world as a static object (no mass, wider bounds)
//     until something moving touches it or code changes it (PhysicsBuilder::Park / Unpark).
// Every Bullet object here is owned by a std::unique_ptr; world membership is held by a
// WorldLink that removes the object before it is freed.
// GCC's optimiser reports a false "maybe uninitialized" inside Bullet's inline shape code when
// our shape classes emit their vtables; it is Bullet's code, not ours.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class PhysicsRegistry;
class PhysicsSystem;
struct RigidbodyState;
struct ColliderBody;
struct ControllerState;

enum class ProxyKind : uint8_t { kStatic, kTrigger, kBody, kController };

/// What a Bullet collision object stands for: the user pointer of every object we add.
struct ProxyInfo {
  ProxyKind kind = ProxyKind::kStatic;
  /// A non-kinematic body: only pairs with at least one dynamic side need solid contacts.
  bool dynamic = false;
  /// A parked body (see RigidbodyState::parked): static for the step, woken by what touches it.
  bool parked = false;
  /// Layer bits of the solid colliders this object carries (the trigger's layer for triggers).
  uint32_t layers = 0;
  /// Layers those colliders collide with (union of the collision-matrix rows).
  uint32_t mask = 0;
  ColliderBody* collider = nullptr;  // kStatic, kTrigger
  RigidbodyState* body = nullptr;    // kBody; for triggers: the body they move with
  ControllerState* controller = nullptr;
  const void* object = nullptr;  // the GameObject, to keep a static pair on one object apart
};

inline ProxyInfo* InfoOf(const btCollisionObject* o) {
  return o ? static_cast<ProxyInfo*>(o->getUserPointer()) : nullptr;
}

/// Membership of one collision object in a world; removes it when it goes. Declare after the
/// owner of the object, so the removal runs before the object is freed.
class WorldLink {
 public:
  WorldLink() = default;
  WorldLink(const WorldLink&) = delete;
  WorldLink& operator=(const WorldLink&) = delete;
  ~WorldLink() { Reset(); }

  void AddObject(btDiscreteDynamicsWorld& world, btCollisionObject& object);
  void AddBody(btDiscreteDynamicsWorld& world, btRigidBody& body);
  void Reset();
  bool linked() const { return world_ != nullptr; }

 private:
  btDiscreteDynamicsWorld* world_ = nullptr;
  btCollisionObject* object_ = nullptr;
  bool isBody_ = false;
};

enum class ShapeKind : uint8_t { kNone, kBox, kSphere, kCapsule, kMesh, kConvex };

/// Scaled shape measures, compared each step to notice scale and field changes.
/// Box: half extents; sphere: radius; capsule: radius, half cylinder length; meshes: scale.
struct ShapeDims {
  float x = 0, y = 0, z = 0;
  bool operator==(const ShapeDims&) const = default;
};

/// The fields of a collider that the Bullet state was built from; a change of any of them
/// rebuilds the collider.
struct ColliderKey {
  ShapeKind kind = ShapeKind::kNone;
  bool trigger = false;
  int layer = 0;
  int axis = 1;  // capsule direction
  bool operator==(const ColliderKey&) const = default;
};

/// The collider fields that size and place the shape, as last applied.
struct ShapeFields {
  Vector3 center{0, 0, 0};
  Vector3 size{0, 0, 0};  // box size; x: radius, y: height for spheres and capsules
  bool operator==(const ShapeFields&) const = default;
};

/// Where a Transform is, read cheaply: local values for objects at the root, world values
/// (through the cached matrix) below a parent.
struct Placement {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  bool operator==(const Placement&) const = default;
};

inline constexpr size_t kNoSlot = static_cast<size_t>(-1);

/// A body or loose collider told of its Transform's changes by the change hook. The watchers of
/// one Transform form a list whose first is the hook's token (PhysicsRegistry::Hook).
struct TransformWatcher {
  enum class Kind : uint8_t { kCollider, kBody };
  explicit TransformWatcher(Kind kind) : watcherKind(kind) {}
  Kind watcherKind;
  TransformWatcher* nextOnTransform = nullptr;
  /// Place in the registry's list of what the next step syncs, or kNoSlot when not listed.
  size_t changeSlot = kNoSlot;
};

struct ColliderBody : TransformWatcher {
  ColliderBody() : TransformWatcher(Kind::kCollider) {}
  /// Leaves the world first, while everything Bullet's pair callbacks read is still here.
  ~ColliderBody() { link.Reset(); }
  ColliderBody(const ColliderBody&) = delete;
  ColliderBody& operator=(const ColliderBody&) = delete;
  Collider* component = nullptr;
  Transform* transform = nullptr;  // the component's, cached
  /// The body this collider moves with (solid: part of its shape; trigger: followed).
  RigidbodyState* attached = nullptr;
  ColliderKey key;
  /// The Transform may have moved since `seen` (set by its change hook while loose, which
  /// also lists the collider for the next step).
  bool placementChanged = true;
  ShapeFields fields;      // as the dims and placement were built from
  Vector3 scale{1, 1, 1};  // lossy scale the dims were built from
  Placement seen;          // the Transform as last looked at
  ShapeDims dims;

  PhysicsSystem* system = nullptr;
  PhysicsRegistry* registry = nullptr;
  /// Registration number: unique, never reused; orders iteration and trigger reports.
  uint64_t order = 0;
  /// Trigger pass count when it last moved or changed shape (static or trigger objects).
  uint64_t movedAt = 0;

  std::unique_ptr<btTriangleMesh> mesh;               // kMesh
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;  // kMesh, unscaled
  std::unique_ptr<btCollisionShape> shape;
  /// Static or trigger object; null while a solid collider moves with a body.
  std::unique_ptr<btCollisionObject> object;
  WorldLink link;

  /// Placement relative to the body frame (solid colliders on a body).
  btTransform local = btTransform::getIdentity();
  /// Child index in the body's compound, or -1 when the collider is the body's shape.
  int childIndex = -1;
  /// World placement last pushed to the static or trigger object.
  Vector3 placedPosition{0, 0, 0};
  Quaternion placedRotation{1, 0, 0, 0};

  ProxyInfo info;
  size_t slot = 0;
  /// Place in the list of triggers with broadphase pairs (GhostPairs), or kNoSlot.
  size_t pairedSlot = kNoSlot;
  /// Synced on its own, told of its Transform's changes (all but solids on their body's
  /// object, which the body's sync takes along).
  bool loose = false;

  bool solidOnBody() const { return attached && !key.trigger; }
  bool onBodyObject() const;
};

/// Settings of a body as last applied to Bullet.
struct BodySettings {
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool useGravity = true, isKinematic = false;
  bool freezeX = false, freezeY = false, freezeZ = false;
  float maxDepenetrationVelocity = 1e10f;
  bool operator==(const BodySettings&) const = default;
};

struct RigidbodyState : TransformWatcher {
  RigidbodyState() : TransformWatcher(Kind::kBody) {}
  Rigidbody* component = nullptr;
  Transform* transform = nullptr;  // the component's, cached
  btRigidBody* bullet = nullptr;   // = body.get()
  BodySettings applied;
  /// Placement of the object as last synced with its Transform.
  Placement synced;
  /// Velocity change waiting for the next step (AddForce).
  Vector3 pendingVelocityChange{0, 0, 0};
  /// Solid colliders that make up the shape, in registration order.
  std::vector<ColliderBody*> solids;

  PhysicsSystem* system = nullptr;
  PhysicsRegistry* registry = nullptr;
  uint64_t order = 0;
  /// Trigger pass count when its Bullet placement or shape last changed.
  uint64_t movedAt = 0;
  /// Triggers that follow this body.
  std::vector<ColliderBody*> triggers;
  /// Mass used (1 when the field is wrong), kilograms; solver push limit, units per second.
  float effectiveMass = 1;
  float depenetrationLimit = 1e10f;
  /// Centre of mass in the object's frame (rotation only, world units).
  btVector3 com{0, 0, 0};
  /// Asleep and out of Bullet's dynamics: in the world as a static object without mass, with
  /// bounds a margin wider, paired only with triggers and moving bodies (kept in `info`, where
  /// Bullet's callbacks read it).
  bool parked() const { return info.parked; }
  /// Set while the sync writes the body's placement to its Transform: its own change hook
  /// call is then no news.
  bool writingBack = false;

  /// The body's shape unless a single collider is (empty while it has no solid collider).
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  WorldLink link;

  ProxyInfo info;
  size_t slot = 0;

  btTransform ObjectFrame() const;  // body frame without the centre-of-mass shift
};

inline bool ColliderBody::onBodyObject() const {
  return solidOnBody() && attached->transform == transform;
}

struct ControllerState {
  PhysicsSystem* system = nullptr;
  CharacterController* component = nullptr;
  uint64_t order = 0;
  std::unique_ptr<btCapsuleShape> shape;
  std::unique_ptr<btCollisionObject> object;
  WorldLink link;
  ProxyInfo info;
  Vector3 placedPosition{0, 0, 0};
  size_t slot = 0;
};

// Conversions between our math types and Bullet's.
inline btVector3 ToBt(const Vector3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBt(const Quaternion& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vector3 FromBt(const btVector3& v) {
  return Vector3(v.x(), v.y(), v.z());
}
inline Quaternion FromBt(const btQuaternion& q) {
  return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) {
  return btTransform(ToBt(q), ToBt(p));
}

inline Placement ReadPlacement(const Transform& t) {
  if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
  return {t.position(), t.rotation(), t.lossyScale()};
}

/// World position of a point given in the object's local space, from a Placement.
inline Vector3 PointOf(const Placement& p, const Vector3& local) {
  return p.position + p.rotation * (p.scale * local);
}

}  // namespace engine
