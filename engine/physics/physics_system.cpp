#include "engine/physics/physics_system.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shapes.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

/// Child placements closer than this to the applied one are left alone (world units).
constexpr float kPlacementTolerance = 1e-5f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The first registered Rigidbody on `go` or its ancestors, other than `skip`.
RigidbodyState* FindBody(const GameObject* go, const RigidbodyState* skip) {
  for (; go; go = go->ParentObject()) {
    for (const auto& c : go->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state && rb->state != skip)
        return rb->state;
  }
  return nullptr;
}

float SafeDamping(float drag) {
  return 1.0f - std::exp(-drag);
}

BodySettings SettingsOf(const Rigidbody& rb) {
  BodySettings s;
  s.mass = rb.mass;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  s.useGravity = rb.useGravity;
  s.isKinematic = rb.isKinematic;
  s.freezeX = rb.freezeRotationX;
  s.freezeY = rb.freezeRotationY;
  s.freezeZ = rb.freezeRotationZ;
  s.maxDepenetrationVelocity = rb.maxDepenetrationVelocity;
  return s;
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

// ---------------------------------------------------------------------------------------------
// Construction

PhysicsSystem::PhysicsSystem() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<Solver>();
  filter_ = std::make_unique<OverlapFilter>();
  ghostCallback_ = std::make_unique<btGhostPairCallback>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                           config_.get());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->getPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
  world_->setGravity(ToBt(gravity_));
  // Static objects are kept asleep; whoever moves one updates its bounds.
  world_->setForceUpdateAllAabbs(false);
  for (uint32_t& row : matrix_)
    row = kAllLayers;
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
}

PhysicsSystem::~PhysicsSystem() {
  for (auto& c : controllers_)
    if (c) c->component->state = nullptr;
  controllers_.clear();
  // Bodies leave the world before the collider shapes they use are freed.
  for (auto& b : bodies_) {
    if (!b) continue;
    b->component->state = nullptr;
    b->link.Reset();
  }
  for (auto& c : colliders_)
    if (c) c->component->body = nullptr;
  triggers_.clear();
  colliders_.clear();
  bodies_.clear();
}

PhysicsSystem& PhysicsSystem::Of(World& world) {
  if (PhysicsSystem* s = world.GetSystem<PhysicsSystem>()) return *s;
  return *world.AddSystem(std::make_unique<PhysicsSystem>());
}

PhysicsSystem* PhysicsSystem::Find(const World& world) {
  return world.GetSystem<PhysicsSystem>();
}

btDiscreteDynamicsWorld& PhysicsSystem::bulletWorld() {
  return *world_;
}

int PhysicsSystem::collisionObjectCount() const {
  return world_->getNumCollisionObjects();
}

uint32_t PhysicsSystem::MaskOf(uint32_t layers) const {
  uint32_t mask = 0;
  for (int i = 0; i < kLayerCount; ++i)
    if ((layers >> i) & 1u) mask |= matrix_[i];
  return mask;
}

// ---------------------------------------------------------------------------------------------
// Layers and gravity

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log::Error("physics: IgnoreLayerCollision: layers must be 0 to 31, got {0} and {1}", a, b);
    return;
  }
  const uint32_t before = matrix_[a];
  if (ignore) {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  } else {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  }
  matrixChanged_ = matrixChanged_ || matrix_[a] != before;
}

bool PhysicsSystem::SetLayers(const PhysicsLayers& layers) {
  if (const std::string error = layers.layers.Check(); !error.empty()) {
    log::Error("physics: {0}: layers: {1}", layers.Name(), error);
    return false;
  }
  uint32_t matrix[kLayerCount];
  layers.BuildMatrix(matrix);
  for (int i = 0; i < kLayerCount; ++i) {
    matrixChanged_ = matrixChanged_ || matrix[i] != matrix_[i];
    matrix_[i] = matrix[i];
    layerNames_[i].clear();
  }
  for (const LayerDefinition& row : layers.layers.rows)
    layerNames_[row.index] = row.name;
  return true;
}

int PhysicsSystem::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames_[i] == name) return i;
  return -1;
}

const std::string& PhysicsSystem::LayerToName(int layer) const {
  static const std::string kNone;
  return layer >= 0 && layer < kLayerCount ? layerNames_[layer] : kNone;
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log::Error("physics: GetIgnoreLayerCollision: layers must be 0 to 31, got {0} and {1}", a, b);
    return false;
  }
  return !LayersCollide(a, b);
}

void PhysicsSystem::SetGravity(const Vector3& g) {
  if (!Finite(g)) {
    log::Error("physics: gravity must be finite, got {0}", math::ToString(g));
    return;
  }
  gravity_ = g;
  world_->setGravity(ToBt(g));
  gravityChanged_ = true;
}

void PhysicsSystem::ApplyGravity(RigidbodyState& s) {
  const bool on = s.applied.useGravity && !s.applied.isKinematic;
  s.body->setGravity(on ? ToBt(gravity_) : btVector3(0, 0, 0));
}

void PhysicsSystem::RefreshAllProxies() {
  matrixChanged_ = false;
  for (auto& c : colliders_)
    if (c) RefreshProxyInfo(*c);
  for (auto& b : bodies_)
    if (b) b->info.mask = MaskOf(b->info.layers);
  for (auto& c : controllers_)
    if (c) c->info.mask = MaskOf(c->info.layers);
  // New filter results need new broadphase pairs.
  btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    world_->refreshBroadphaseProxy(objects[i]);
}

// ---------------------------------------------------------------------------------------------
// Colliders

void PhysicsSystem::RefreshProxyInfo(ColliderBody& cb) {
  cb.info.kind = cb.key.trigger ? ProxyKind::kTrigger : ProxyKind::kStatic;
  cb.info.layers = 1u << cb.key.layer;
  cb.info.mask = matrix_[cb.key.layer];
  cb.info.collider = &cb;
  cb.info.body = cb.key.trigger ? cb.attached : nullptr;
  cb.info.object = &cb.component->gameObject();
}

bool PhysicsSystem::BuildCollider(ColliderBody& cb, Collider& c) {
  cb.seen = ReadPlacement(*cb.transform);
  cb.scale = cb.seen.scale;
  cb.fields = FieldsOf(c, cb.key.kind);
  cb.dims = ComputeDims(cb.fields, cb.key, cb.scale);
  if (!DimsFinite(cb.dims)) {
    log::Error("physics: {0} on {1}: the object's scale {2} gives no usable shape", c.Type().name,
               c.gameObject().Name(), math::ToString(cb.scale));
    return false;
  }
  BuildShape(cb, c);
  return cb.shape != nullptr;
}

bool PhysicsSystem::PlacementOf(const ColliderBody& cb, Vector3& position,
                                Quaternion& rotation) const {
  const Placement at = ReadPlacement(*cb.transform);
  position = PointOf(at, cb.fields.center);
  rotation = at.rotation;
  return Finite(position);
}

void PhysicsSystem::PlaceStandalone(ColliderBody& cb, const Vector3& position,
                                    const Quaternion& rotation) {
  cb.placedPosition = position;
  cb.placedRotation = rotation;
  cb.movedAt = epoch_;
  cb.object->setWorldTransform(MakeTransform(position, rotation));
  if (cb.link.linked()) world_->updateSingleAabb(cb.object.get());
}

void PhysicsSystem::MakeStandaloneObject(ColliderBody& cb) {
  if (cb.key.trigger) {
    cb.object = std::make_unique<btGhostObject>();
    cb.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    cb.object = std::make_unique<btCollisionObject>();
    cb.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  cb.object->setCollisionShape(cb.shape.get());
  RefreshProxyInfo(cb);
  cb.object->setUserPointer(&cb.info);
  cb.seen = ReadPlacement(*cb.transform);
  Vector3 p;
  Quaternion q;
  PlacementOf(cb, p, q);
  PlaceStandalone(cb, p, q);
  cb.link.AddObject(*world_, *cb.object);
  // Asleep: the step leaves its bounds alone until it moves.
  cb.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsSystem::Relist(ColliderBody& cb) {
  const bool loose = !cb.onBodyObject();
  if (loose && cb.looseSlot == kNoSlot) {
    cb.looseSlot = loose_.size();
    loose_.push_back(&cb);
  } else if (!loose && cb.looseSlot != kNoSlot) {
    loose_[cb.looseSlot] = nullptr;
    cb.looseSlot = kNoSlot;
    holes_ = true;
  }
}

RigidbodyState* PhysicsSystem::NearestBody(const Collider& c, const RigidbodyState* skip) const {
  return FindBody(&c.gameObject(), skip);
}

void PhysicsSystem::Attach(ColliderBody& cb, RigidbodyState* to) {
  RigidbodyState* from = cb.attached;
  if (from == to) return;
  if (cb.key.trigger) {
    if (from) std::erase(from->triggers, &cb);
    cb.attached = to;
    if (to) to->triggers.push_back(&cb);
    cb.info.body = to;
    // Pairs with its old or new body change; let the broadphase find them again.
    if (cb.link.linked()) world_->refreshBroadphaseProxy(cb.object.get());
    Relist(cb);
    return;
  }
  if (from) {
    std::erase(from->solids, &cb);
    cb.attached = nullptr;
    cb.childIndex = -1;
    RebuildBody(*from);
  } else {
    cb.link.Reset();
    cb.object.reset();
  }
  if (to) {
    cb.attached = to;
    auto at = std::lower_bound(
        to->solids.begin(), to->solids.end(), &cb,
        [](const ColliderBody* a, const ColliderBody* b) { return a->order < b->order; });
    to->solids.insert(at, &cb);
    RebuildBody(*to);
  } else {
    MakeStandaloneObject(cb);
  }
  Relist(cb);
}

void PhysicsSystem::Register(Collider& c) {
  if (c.body) return;
  if (!ValidateCollider(c)) return;
  auto owned = std::make_unique<ColliderBody>();
  ColliderBody& cb = *owned;
  cb.system = this;
  cb.component = &c;
  cb.transform = &c.transform();
  cb.key = KeyOf(c);
  if (!BuildCollider(cb, c)) return;
  cb.order = NextOrder();
  cb.slot = colliders_.size();
  colliders_.push_back(std::move(owned));
  c.body = &cb;
  RigidbodyState* body = NearestBody(c, nullptr);
  if (cb.key.trigger) {
    cb.triggerSlot = triggers_.size();
    triggers_.push_back(&cb);
    cb.attached = body;
    if (body) body->triggers.push_back(&cb);
    MakeStandaloneObject(cb);
  } else if (body) {
    Attach(cb, body);
  } else {
    MakeStandaloneObject(cb);
  }
  Relist(cb);
}

void PhysicsSystem::DropCollider(ColliderBody& cb) {
  cb.component->body = nullptr;
  if (cb.looseSlot != kNoSlot) loose_[cb.looseSlot] = nullptr;
  if (cb.key.trigger) {
    triggers_[cb.triggerSlot] = nullptr;
    if (cb.attached) std::erase(cb.attached->triggers, &cb);
    cb.attached = nullptr;
  } else if (cb.attached) {
    RigidbodyState& s = *cb.attached;
    std::erase(s.solids, &cb);
    cb.attached = nullptr;
    RebuildBody(s);  // the body lets go of the shape before it is freed
  }
  colliders_[cb.slot].reset();
  holes_ = true;
}

void PhysicsSystem::Unregister(Collider& c) {
  if (c.body) DropCollider(*c.body);
}

void PhysicsSystem::UpdateChildPlacement(ColliderBody& cb) {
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
  cb.local = local;
  s.movedAt = epoch_;
  s.compound->updateChildTransform(cb.childIndex, local, true);
  if (s.link.linked()) world_->updateSingleAabb(s.body.get());
}

void PhysicsSystem::SyncCollider(ColliderBody& cb, bool shapeChecks) {
  Collider& c = *cb.component;
  // A body's own object was read by the body's sync of this step.
  const bool onBodyObject = cb.onBodyObject();
  const Placement seen = onBodyObject ? cb.attached->synced : ReadPlacement(*cb.transform);
  bool moved = !(seen == cb.seen);
  cb.seen = seen;
  if (shapeChecks) {
    if (KeyOf(c, cb.key.kind) != cb.key) {
      // Another kind of collider now: switch it off and on.
      DropCollider(cb);
      Register(c);
      return;
    }
    const ShapeFields fields = FieldsOf(c, cb.key.kind);
    if (!(fields == cb.fields) || seen.scale != cb.scale) {
      const ShapeDims dims = ComputeDims(fields, cb.key, seen.scale);
      if (!DimsFinite(dims) || !Finite(fields.center)) {
        log::Error(
            "physics: {0} on {1}: size, center or scale is not finite; the collider is "
            "off",
            c.Type().name, c.gameObject().Name());
        DropCollider(cb);
        return;
      }
      const bool recentred = fields.center != cb.fields.center;
      const bool resized = !(dims == cb.dims);
      cb.fields = fields;
      cb.scale = seen.scale;
      cb.dims = dims;
      if (resized) ApplyDims(cb);
      cb.movedAt = epoch_;
      moved = true;
      if (cb.solidOnBody()) {
        RigidbodyState& s = *cb.attached;
        if (recentred) {
          RebuildBody(s);
          return;
        }
        if (s.compound && cb.childIndex >= 0) {
          if (onBodyObject)
            cb.local =
                btTransform(btMatrix3x3::getIdentity(), ToBt(cb.scale * cb.fields.center) - s.com);
          s.compound->updateChildTransform(cb.childIndex, cb.local, true);
        }
        UpdateMass(s);
        s.movedAt = epoch_;
        if (s.link.linked()) world_->updateSingleAabb(s.body.get());
      }
    }
  }
  if (!moved) return;
  if (cb.solidOnBody()) {
    if (!onBodyObject) UpdateChildPlacement(cb);
    return;
  }
  const Vector3 p = PointOf(seen, cb.fields.center);
  if (Finite(p)) PlaceStandalone(cb, p, seen.rotation);
}

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsSystem::UpdateMass(RigidbodyState& s) {
  btRigidBody& body = *s.body;
  int flags = body.getCollisionFlags();
  if (s.applied.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    const float mass = s.effectiveMass;
    btVector3 inertia(0, 0, 0);
    if (s.solids.empty()) {
      inertia.setValue(mass / 6, mass / 6, mass / 6);  // a unit cube
    } else {
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    body.setMassProps(mass, inertia);
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  }
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  ApplyGravity(s);
}

void PhysicsSystem::RebuildBody(RigidbodyState& s) {
  const btTransform objectFrame = s.ObjectFrame();
  s.link.Reset();
  const Placement body = ReadPlacement(*s.transform);
  const Quaternion inv = glm::inverse(body.rotation);

  // Placement of each solid in the object's frame, and the centre of mass.
  std::vector<btTransform> placements(s.solids.size());
  btVector3 weighted(0, 0, 0);
  float volume = 0;
  for (size_t i = 0; i < s.solids.size(); ++i) {
    ColliderBody& cb = *s.solids[i];
    if (cb.transform == s.transform) {
      placements[i] = btTransform(btMatrix3x3::getIdentity(), ToBt(cb.scale * cb.fields.center));
    } else {
      cb.seen = ReadPlacement(*cb.transform);
      placements[i] = MakeTransform(inv * (PointOf(cb.seen, cb.fields.center) - body.position),
                                    inv * cb.seen.rotation);
    }
    const float v = ShapeVolume(cb);
    weighted += placements[i].getOrigin() * v;
    volume += v;
  }
  const bool direct = s.solids.size() == 1 && s.solids[0]->transform == s.transform &&
                      s.solids[0]->fields.center == Vector3(0, 0, 0);
  btVector3 com(0, 0, 0);
  if (!direct && volume > 0) com = weighted / volume;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.solids.size()));
  if (direct) {
    ColliderBody& cb = *s.solids[0];
    cb.local.setIdentity();
    cb.childIndex = -1;
    s.body->setCollisionShape(cb.shape.get());
  } else {
    const btTransform shift(btMatrix3x3::getIdentity(), -com);
    for (size_t i = 0; i < s.solids.size(); ++i) {
      ColliderBody& cb = *s.solids[i];
      cb.local = shift * placements[i];
      cb.childIndex = static_cast<int>(i);
      compound->addChildShape(cb.local, cb.shape.get());
    }
    s.body->setCollisionShape(compound.get());
  }
  s.compound = std::move(compound);  // the previous compound is no longer referenced
  s.com = com;
  s.movedAt = epoch_;
  s.body->setCenterOfMassTransform(objectFrame * btTransform(btMatrix3x3::getIdentity(), com));

  uint32_t layers = 0;
  for (const ColliderBody* cb : s.solids)
    layers |= 1u << cb->key.layer;
  s.info.layers = layers;
  s.info.mask = MaskOf(layers);
  s.info.dynamic = !s.applied.isKinematic;

  UpdateMass(s);
  s.link.AddBody(*world_, *s.body);
  if (s.applied.isKinematic) {
    s.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    s.body->forceActivationState(ACTIVE_TAG);
    s.body->activate(true);
  }
  RefreshWatch(s);
}

void PhysicsSystem::RefreshWatch(RigidbodyState& s) {
  if (s.watch == kNoSlot) return;
  BodyWatch& w = watches_[s.watch];
  w.settings = s.applied;
  w.placement = s.synced;
  w.own = nullptr;
  w.simple = true;
  for (const ColliderBody* cb : s.solids) {
    if (cb->transform != s.transform) continue;
    if (w.own) {
      w.simple = false;  // several: the full sync looks at them
      break;
    }
    w.own = cb->component;
    w.key = cb->key;
    w.fields = cb->fields;
  }
}

void PhysicsSystem::QueueVelocityChange(RigidbodyState& s) {
  forced_.push_back(&s);
}

void PhysicsSystem::ApplySettings(RigidbodyState& s, bool force) {
  const Rigidbody& rb = *s.component;
  const BodySettings want = SettingsOf(rb);
  if (!force && want == s.applied) return;
  const BodySettings before = s.applied;
  s.applied = want;
  const std::string& name = rb.gameObject().Name();

  if (force || want.mass != before.mass) {
    s.effectiveMass = want.mass;
    if (!(std::isfinite(want.mass) && want.mass > 0)) {
      log::Error("physics: Rigidbody on {0}: mass must be above 0, got {1}; using 1", name,
                 want.mass);
      s.effectiveMass = 1;
    }
  }
  if (force || want.drag != before.drag || want.angularDrag != before.angularDrag) {
    float drag = want.drag, angular = want.angularDrag;
    if (!(std::isfinite(drag) && drag >= 0)) {
      log::Error("physics: Rigidbody on {0}: drag must not be negative, got {1}; using 0", name,
                 drag);
      drag = 0;
    }
    if (!(std::isfinite(angular) && angular >= 0)) {
      log::Error("physics: Rigidbody on {0}: angularDrag must not be negative, got {1}; using 0",
                 name, angular);
      angular = 0;
    }
    s.body->setDamping(SafeDamping(drag), SafeDamping(angular));
  }
  if (force || want.maxDepenetrationVelocity != before.maxDepenetrationVelocity) {
    s.depenetrationLimit = want.maxDepenetrationVelocity;
    if (std::isnan(want.maxDepenetrationVelocity) || want.maxDepenetrationVelocity < 0) {
      log::Error(
          "physics: Rigidbody on {0}: maxDepenetrationVelocity must not be negative, got {1}", name,
          want.maxDepenetrationVelocity);
      s.depenetrationLimit = kInfinity;
    }
  }
  const btVector3 factor(want.freezeX ? 0 : 1, want.freezeY ? 0 : 1, want.freezeZ ? 0 : 1);
  s.body->setAngularFactor(factor);
  s.body->setAngularVelocity(s.body->getAngularVelocity() * factor);
  // The gyroscopic term ignores the angular factor: a locked axis would creep.
  int flags = s.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  if (!want.freezeX && !want.freezeY && !want.freezeZ)
    flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  s.body->setFlags(flags);

  if (!force && (want.isKinematic != before.isKinematic || want.mass != before.mass)) {
    RebuildBody(s);  // new mass properties and flags; kinematic pairs differ too
  } else if (!force) {
    ApplyGravity(s);
    if (!want.isKinematic) s.body->activate(true);
  }
}

void PhysicsSystem::RecordSynced(RigidbodyState& s) {
  s.synced = ReadPlacement(*s.transform);
}

void PhysicsSystem::Register(Rigidbody& rb) {
  if (rb.state) return;
  auto owned = std::make_unique<RigidbodyState>();
  RigidbodyState& s = *owned;
  s.system = this;
  s.component = &rb;
  s.transform = &rb.transform();
  s.order = NextOrder();
  s.slot = bodies_.size();
  s.info.kind = ProxyKind::kBody;
  s.info.body = &s;
  s.info.object = &rb.gameObject();
  s.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, s.compound.get());
  s.body = std::make_unique<btRigidBody>(ci);
  s.bullet = s.body.get();
  s.body->setUserPointer(&s.info);
  s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  RecordSynced(s);
  s.body->setCenterOfMassTransform(MakeTransform(s.synced.position, s.synced.rotation));
  ApplySettings(s, true);
  bodies_.push_back(std::move(owned));
  rb.state = &s;
  s.watch = watches_.size();
  BodyWatch& w = watches_.emplace_back();
  w.state = &s;
  w.component = &rb;
  w.transform = s.transform;
  w.bullet = s.bullet;

  // Colliders below (or beside) it that have no nearer body move with it now.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(false)) {
    ColliderBody* cb = c->body;
    if (!cb || cb->attached == &s || NearestBody(*c, nullptr) != &s) continue;
    if (cb->key.trigger) {
      Attach(*cb, &s);
      continue;
    }
    if (cb->attached) {
      RigidbodyState& from = *cb->attached;
      std::erase(from.solids, cb);
      RebuildBody(from);
    } else {
      cb->link.Reset();
      cb->object.reset();
    }
    cb->attached = &s;
    s.solids.push_back(cb);
  }
  std::sort(s.solids.begin(), s.solids.end(),
            [](const ColliderBody* a, const ColliderBody* b) { return a->order < b->order; });
  RebuildBody(s);
  for (ColliderBody* cb : s.solids)
    Relist(*cb);
  s.body->setLinearVelocity(ToBt(rb.velocity_));
  s.body->setAngularVelocity(ToBt(rb.angularVelocity_) * s.body->getAngularFactor());
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
  RigidbodyState* sp = rb.state;
  if (!sp) return;
  RigidbodyState& s = *sp;
  rb.velocity_ = FromBt(s.body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(s.body->getAngularVelocity());
  rb.state = nullptr;
  s.link.Reset();
  // Its colliders go to the next body up, or stand alone.
  std::vector<ColliderBody*> solids;
  solids.swap(s.solids);
  std::vector<ColliderBody*> triggers;
  triggers.swap(s.triggers);
  for (ColliderBody* cb : solids) {
    cb->attached = nullptr;
    cb->childIndex = -1;
    if (RigidbodyState* to = NearestBody(*cb->component, nullptr)) {
      Attach(*cb, to);
    } else {
      MakeStandaloneObject(*cb);
      Relist(*cb);
    }
  }
  for (ColliderBody* cb : triggers) {
    cb->attached = nullptr;
    cb->info.body = nullptr;
    if (RigidbodyState* to = NearestBody(*cb->component, nullptr)) {
      Attach(*cb, to);
    } else if (cb->link.linked()) {
      world_->refreshBroadphaseProxy(cb->object.get());  // it may meet the old body's place
    }
  }
  watches_[s.watch].state = nullptr;
  std::erase(forced_, &s);
  bodies_[s.slot].reset();
  holes_ = true;
}

void PhysicsSystem::Teleport(RigidbodyState& s, const Vector3& position,
                             const Quaternion& rotation) {
  s.body->setCenterOfMassTransform(MakeTransform(position, rotation) *
                                   btTransform(btMatrix3x3::getIdentity(), s.com));
  s.movedAt = epoch_;
  if (!s.applied.isKinematic) s.body->activate(true);
  if (s.link.linked()) world_->updateSingleAabb(s.body.get());
}

void PhysicsSystem::SyncBodyIn(RigidbodyState& s) {
  ApplySettings(s, false);
  const Placement now = ReadPlacement(*s.transform);
  if (now.position != s.synced.position || now.rotation != s.synced.rotation) {
    if (s.applied.isKinematic) {
      // Bullet derives the kinematic velocity from the move, so bodies it touches are pushed.
      s.body->setWorldTransform(MakeTransform(now.position, now.rotation) *
                                btTransform(btMatrix3x3::getIdentity(), s.com));
      s.movedAt = epoch_;
    } else {
      Teleport(s, now.position, now.rotation);
    }
  }
  s.synced = now;
}

bool PhysicsSystem::WriteBack(RigidbodyState& s) {
  if (s.applied.isKinematic || !s.body->isActive()) return false;
  const btTransform frame = s.ObjectFrame();
  s.transform->SetPositionAndRotation(FromBt(frame.getOrigin()), FromBt(frame.getRotation()));
  RecordSynced(s);
  s.movedAt = epoch_;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Character controllers

void PhysicsSystem::Register(CharacterController& cc) {
  if (cc.state) return;
  const std::string& name = cc.gameObject().Name();
  auto bad = [&](const char* field, float value, const char* rule) {
    log::Error("physics: CharacterController on {0}: {1} must be {2}, got {3}", name, field, rule,
               value);
  };
  if (!(std::isfinite(cc.radius) && cc.radius > 0)) return bad("radius", cc.radius, "above 0");
  if (!(std::isfinite(cc.height) && cc.height >= 0))
    return bad("height", cc.height, "finite and not negative");
  if (!(std::isfinite(cc.skinWidth) && cc.skinWidth > 0))
    return bad("skinWidth", cc.skinWidth, "above 0");
  if (!(std::isfinite(cc.stepOffset) && cc.stepOffset >= 0))
    return bad("stepOffset", cc.stepOffset, "finite and not negative");
  if (!std::isfinite(cc.slopeLimit)) return bad("slopeLimit", cc.slopeLimit, "finite");
  if (!Finite(cc.center)) {
    log::Error("physics: CharacterController on {0}: center must be finite, got {1}", name,
               math::ToString(cc.center));
    return;
  }
  auto owned = std::make_unique<ControllerState>();
  ControllerState& s = *owned;
  s.system = this;
  s.component = &cc;
  s.order = NextOrder();
  s.slot = controllers_.size();
  s.shape = std::make_unique<CapsuleShape>(1);
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  s.info.kind = ProxyKind::kController;
  s.info.controller = &s;
  s.info.layers = 1u;  // bodies meet it as layer 0
  s.info.mask = MaskOf(1u);
  s.info.object = &cc.gameObject();
  s.object->setUserPointer(&s.info);
  controllers_.push_back(std::move(owned));
  cc.state = &s;
  PlaceController(s);
  s.link.AddObject(*world_, *s.object);
  s.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsSystem::Unregister(CharacterController& cc) {
  ControllerState* s = cc.state;
  if (!s) return;
  cc.state = nullptr;
  controllers_[s->slot].reset();
  holes_ = true;
}

void PhysicsSystem::PlaceController(ControllerState& s) {
  const CharacterController& cc = *s.component;
  const Transform& t = cc.transform();
  const Vector3 scale = glm::abs(t.lossyScale());
  const float radius = cc.radius * std::max(scale.x, scale.z);
  const float half = std::max(0.0f, cc.height * scale.y * 0.5f - radius);
  auto& capsule = static_cast<CapsuleShape&>(*s.shape);
  const bool resized = capsule.getRadius() != radius || capsule.getHalfHeight() != half;
  if (resized) capsule.SetSize(radius, half);
  const Vector3 p = t.TransformPoint(cc.center);
  if (!resized && p == s.placedPosition) return;
  s.placedPosition = p;
  s.object->setWorldTransform(MakeTransform(p, Quaternion(1, 0, 0, 0)));
  if (s.link.linked()) world_->updateSingleAabb(s.object.get());
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsSystem::Compact() {
  holes_ = false;
  std::erase(colliders_, nullptr);
  for (size_t i = 0; i < colliders_.size(); ++i)
    colliders_[i]->slot = i;
  std::erase(triggers_, nullptr);
  for (size_t i = 0; i < triggers_.size(); ++i)
    triggers_[i]->triggerSlot = i;
  std::erase(bodies_, nullptr);
  for (size_t i = 0; i < bodies_.size(); ++i)
    bodies_[i]->slot = i;
  std::erase(controllers_, nullptr);
  for (size_t i = 0; i < controllers_.size(); ++i)
    controllers_[i]->slot = i;
  std::erase(loose_, nullptr);
  for (size_t i = 0; i < loose_.size(); ++i)
    loose_[i]->looseSlot = i;
  std::erase_if(watches_, [](const BodyWatch& w) { return w.state == nullptr; });
  for (size_t i = 0; i < watches_.size(); ++i)
    watches_[i].state->watch = i;
}

void PhysicsSystem::FixedStep(float dt) {
  if (holes_) Compact();
  if (matrixChanged_) RefreshAllProxies();
  if (gravityChanged_) {
    gravityChanged_ = false;
    for (auto& b : bodies_)
      if (b) {
        ApplyGravity(*b);
        if (!b->applied.isKinematic) b->body->activate(true);
      }
  }

  // 1. Transforms and settings into Bullet. Indexes, not iterators: a re-registration adds.
  // Bodies whose watch shows no change are passed over; the watch array is walked in order
  // and the component lines it reads are fetched a few bodies ahead.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < watches_.size(); ++i) {
    if (i + kAhead < watches_.size()) Prefetch(watches_[i + kAhead]);
    const BodyWatch& w = watches_[i];
    if (!w.state || (w.simple && Unchanged(w))) continue;
    RigidbodyState& b = *w.state;
    SyncBodyIn(b);
    // The colliders on the body's own object, while its state is at hand. A rebuild may
    // change the list; one missed here is looked at in the next step.
    for (size_t j = 0; j < b.solids.size(); ++j)
      if (b.solids[j]->transform == b.transform) SyncCollider(*b.solids[j], true);
    RefreshWatch(b);
  }
  for (RigidbodyState* b : forced_) {
    b->body->setLinearVelocity(b->body->getLinearVelocity() + ToBt(b->pendingVelocityChange));
    b->pendingVelocityChange = Vector3(0, 0, 0);
    if (!b->applied.isKinematic) b->body->activate(true);
  }
  forced_.clear();
  for (size_t i = 0; i < loose_.size(); ++i)
    if (loose_[i]) SyncCollider(*loose_[i], true);
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (controllers_[i]) PlaceController(*controllers_[i]);

  // 2. One step of exactly dt.
  world_->moved.clear();
  world_->stepSimulation(dt, 0, dt);

  // 3. Placements of the bodies that moved back to the Transforms; bodies under a moved
  // parent are written again.
  parented_.clear();
  for (btRigidBody* moved : world_->moved) {
    RigidbodyState& s = *InfoOf(moved)->body;
    if (!WriteBack(s)) continue;
    watches_[s.watch].placement = s.synced;
    if (s.transform->parent()) parented_.push_back(&s);
  }
  for (RigidbodyState* b : parented_) {
    WriteBack(*b);
    watches_[b->watch].placement = b->synced;
  }
  for (ColliderBody* t : triggers_)
    if (t) SyncCollider(*t, false);

  // 4. Trigger reports.
  ComputeOverlaps();
  DeliverReports();
}

}  // namespace engine
