/*
 * Creates and updates the Bullet objects behind colliders, rigid bodies and character controllers.
 * A standalone collider gets an object of its own, while RebuildBody joins a body's solid
 * colliders into one shape whose origin is the centre of mass. MakeBody only prepares a body;
 * RebuildBody gives it mass and adds it to the world. Park swaps a body for a massless static one,
 * so methods that change a body's settings, place or gravity call Unpark first. Bullet holds
 * pointers to the info records, so the state objects must keep their addresses.
 */
#include "engine/physics/physics_builder.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shapes.h"
#include "engine/physics/layer_matrix.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bullet multiplies velocity by (1 - damping)^dt, so this value makes it decay as exp(-drag * dt)
// whatever the step length. Drag 1 gives about 0.632, which leaves 0.368 of the speed after one
// second. For drag of 0 or more the result stays within Bullet's 0 to 1 range.
float SafeDamping(float drag) {
  return 1.0f - std::exp(-drag);
}

}  // namespace

BodySettings SettingsOf(const Rigidbody& rb) {
  BodySettings s;
  s.mass = rb.mass();
  s.drag = rb.drag();
  s.angularDrag = rb.angularDrag();
  s.useGravity = rb.useGravity();
  s.isKinematic = rb.isKinematic();
  s.freezeX = rb.freezeRotationX();
  s.freezeY = rb.freezeRotationY();
  s.freezeZ = rb.freezeRotationZ();
  s.maxDepenetrationVelocity = rb.maxDepenetrationVelocity();
  return s;
}

// Needs cb.key and cb.transform to be set already. The order matters: the fields are read by kind,
// the measures come from fields and scale, and the shape is built from the measures. Returns false
// when the measures are not finite or the kind has no shape.
bool PhysicsBuilder::BuildCollider(ColliderBody& cb, Collider& c) {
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

// Both outputs are written even when the result is false, which means the position is not finite.
bool PhysicsBuilder::PlacementOf(const ColliderBody& cb, Vector3& position,
                                 Quaternion& rotation) const {
  const Placement at = ReadPlacement(*cb.transform);
  position = PointOf(at, cb.fields.center);
  rotation = at.rotation;
  return Finite(position);
}

void PhysicsBuilder::PlaceStandalone(ColliderBody& cb, const Vector3& position,
                                     const Quaternion& rotation) {
  cb.placedPosition = position;
  cb.placedRotation = rotation;
  cb.movedAt = pass_;
  cb.object->setWorldTransform(MakeTransform(position, rotation));
  // Bounds can be updated only once the object is in the world; before that, setting the transform
  // is enough.
  if (cb.link.linked()) bullet_.world().PlaceAabb(cb.object.get());
}

void PhysicsBuilder::MakeStandaloneObject(ColliderBody& cb) {
  if (cb.key.trigger) {
    cb.object = std::make_unique<btGhostObject>();
    // Without contact response, overlaps are detected but nothing is pushed.
    cb.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    cb.object = std::make_unique<btCollisionObject>();
    cb.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  cb.object->setCollisionShape(cb.shape.get());
  // The kind, layers and mask are filled in before AddObject, so that they are ready when the
  // world first pairs the object.
  RefreshProxyInfo(cb);
  cb.object->setUserPointer(&cb.info);
  cb.seen = ReadPlacement(*cb.transform);
  Vector3 p;
  Quaternion q;
  PlacementOf(cb, p, q);
  // The object is not linked yet, so this only sets its transform, and AddObject then starts from
  // the right place.
  PlaceStandalone(cb, p, q);
  cb.link.AddObject(bullet_.world(), *cb.object);
  // Asleep: the step leaves its bounds alone until it moves.
  cb.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsBuilder::RefreshProxyInfo(ColliderBody& cb) {
  cb.info.kind = cb.key.trigger ? ProxyKind::kTrigger : ProxyKind::kStatic;
  cb.info.layers = 1u << cb.key.layer;
  cb.info.mask = layers_.Row(cb.key.layer);
  cb.info.collider = &cb;
  // Only a trigger names the body it is attached to; a solid standalone collider has none.
  cb.info.body = cb.key.trigger ? cb.attached : nullptr;
  cb.info.object = &cb.component->gameObject();
}

// Sets mass, inertia and the static and kinematic flags from s.applied and s.effectiveMass. It
// must run while the body is out of the world, because Bullet sorts bodies by these flags when
// they are added.
void PhysicsBuilder::UpdateMass(RigidbodyState& s) {
  btRigidBody& body = *s.body;
  // Read before setMassProps, which changes the static flag itself when the mass is zero; writing
  // this copy back afterwards settles the flags.
  int flags = body.getCollisionFlags();
  if (s.applied.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    const float mass = s.effectiveMass;
    btVector3 inertia(0, 0, 0);
    if (s.solids.empty()) {
      // With no solids there is no shape to take inertia from. A cube of side 1 has mass * (1 + 1)
      // / 12, so mass 3 gives 0.5 per axis.
      inertia.setValue(mass / 6, mass / 6, mass / 6);  // a unit cube
    } else {
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    body.setMassProps(mass, inertia);
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  }
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  // Comes after the mass, because btRigidBody::setGravity turns the acceleration into a force
  // using the current mass.
  ApplyGravity(s);
}

// Takes the body out of the world, places each solid relative to the body, finds the centre of
// mass, swaps the shape and adds the body again. It must run after MakeBody and whenever the
// solids, their placement or the mass change.
void PhysicsBuilder::RebuildBody(RigidbodyState& s) {
  // Taken before s.com changes, so that the object stays where it is while its centre of mass
  // moves.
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
    // A collider on the body's own object shares its rotation, so only its scaled centre matters.
    // One on another object needs its full pose expressed in the body's frame.
    if (cb.transform == s.transform) {
      placements[i] = btTransform(btMatrix3x3::getIdentity(), ToBt(cb.scale * cb.fields.center));
    } else {
      cb.seen = ReadPlacement(*cb.transform);
      placements[i] = MakeTransform(inv * (PointOf(cb.seen, cb.fields.center) - body.position),
                                    inv * cb.seen.rotation);
    }
    const float v = ShapeVolume(cb);
    // Centres are weighted by volume: volume 1 at x = 0 and volume 3 at x = 2 give 6 / 4 = 1.5.
    weighted += placements[i].getOrigin() * v;
    volume += v;
  }
  // A single centred solid on the body's own object can serve as the body's shape directly, with
  // no compound around it.
  const bool direct = s.solids.size() == 1 && s.solids[0]->transform == s.transform &&
                      s.solids[0]->fields.center == Vector3(0, 0, 0);
  btVector3 com(0, 0, 0);
  // Solids that are all flat have no volume; the centre then stays at the object's origin instead
  // of dividing by zero.
  if (!direct && volume > 0) com = weighted / volume;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.solids.size()));
  if (direct) {
    ColliderBody& cb = *s.solids[0];
    cb.local.setIdentity();
    cb.childIndex = -1;
    s.body->setCollisionShape(cb.shape.get());
  } else {
    // Bullet takes a body's origin as its centre of mass, so the children move by -com. In a body
    // with solids at x = 0 and 2 and com 1.5, they end up at -1.5 and 0.5.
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
  s.movedAt = pass_;
  s.body->setCenterOfMassTransform(objectFrame * btTransform(btMatrix3x3::getIdentity(), com));

  uint32_t layers = 0;
  for (const ColliderBody* cb : s.solids)
    layers |= 1u << cb->key.layer;
  // The filter data must be complete before AddBody, as it decides which pairs the body may form.
  s.info.layers = layers;
  s.info.mask = layers_.MaskOf(layers);
  s.info.dynamic = !s.applied.isKinematic;
  s.info.parked = false;

  UpdateMass(s);
  s.link.AddBody(bullet_.world(), *s.body);
  if (s.applied.isKinematic) {
    // A kinematic body is moved from outside, so it must not fall asleep.
    s.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // setActivationState would not leave DISABLE_DEACTIVATION, so a body that was kinematic needs
    // the forced call.
    s.body->forceActivationState(ACTIVE_TAG);
    s.body->activate(true);
  }
}

// Compares the component with the last applied snapshot and updates only what differs; force
// applies everything and is used for a new body. s.applied keeps the values as written, so a
// negative mass is reported when it is set and not on each call.
void PhysicsBuilder::ApplySettings(RigidbodyState& s, bool force) {
  const Rigidbody& rb = *s.component;
  const BodySettings want = SettingsOf(rb);
  if (!force && want == s.applied) return;
  // Runs before s.applied changes, while the settings still describe the body as it was parked.
  Unpark(s);
  const BodySettings before = s.applied;
  s.applied = want;
  const std::string& name = rb.gameObject().Name();

  if (force || want.mass != before.mass) {
    s.effectiveMass = want.mass;
    // The negated test also catches NaN, for which every comparison is false.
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
    // Infinity is accepted here, unlike for mass and drag, and is also the fallback, meaning no
    // limit.
    if (std::isnan(want.maxDepenetrationVelocity) || want.maxDepenetrationVelocity < 0) {
      log::Error(
          "physics: Rigidbody on {0}: maxDepenetrationVelocity must not be negative, got {1}", name,
          want.maxDepenetrationVelocity);
      s.depenetrationLimit = kInfinity;
    }
  }
  const btVector3 factor(want.freezeX ? 0 : 1, want.freezeY ? 0 : 1, want.freezeZ ? 0 : 1);
  s.body->setAngularFactor(factor);
  // The factor only affects later torques and impulses, so spin already present on a newly locked
  // axis is removed here.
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

// MakeBody turns world gravity off for the body, so the value set here is the only gravity it
// gets.
void PhysicsBuilder::ApplyGravity(RigidbodyState& s) {
  const bool on = s.applied.useGravity && !s.applied.isKinematic;
  s.body->setGravity(on ? ToBt(gravity_) : btVector3(0, 0, 0));
}

void PhysicsBuilder::Teleport(RigidbodyState& s, const Vector3& position,
                              const Quaternion& rotation) {
  Unpark(s);
  // The pose given is the object's, but Bullet stores the centre of mass. With com (1, 0, 0) and a
  // quarter turn about z, the centre lands at position + (0, 1, 0).
  s.body->setCenterOfMassTransform(MakeTransform(position, rotation) *
                                   btTransform(btMatrix3x3::getIdentity(), s.com));
  s.movedAt = pass_;
  if (!s.applied.isKinematic) s.body->activate(true);
  if (s.link.linked()) bullet_.world().PlaceAabb(s.body.get());
}

void PhysicsBuilder::Park(RigidbodyState& s) {
  // Kinematic bodies are never parked, which lets Restore mark the body dynamic without asking.
  if (s.parked() || s.applied.isKinematic || !s.link.linked()) return;
  btRigidBody& body = *s.body;
  // The body leaves the world before its mass changes, because Bullet keeps static and moving
  // bodies apart from the moment they are added.
  s.link.Reset();
  body.setMassProps(0, btVector3(0, 0, 0));  // static: no solver body, no integration
  body.updateInertiaTensor();
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  s.info.parked = true;
  s.info.dynamic = false;
  s.link.AddBody(bullet_.world(), body);  // pairs by the filter's parked rules, asleep
  StaticIslandTag(body);
  // The bounds grow by kParkMargin on every side, so overlaps begin before real contact. This has
  // to follow AddBody, which creates the broadphase handle.
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
  const btVector3 margin(kParkMargin, kParkMargin, kParkMargin);
  bullet_.world().getBroadphase()->setAabb(body.getBroadphaseHandle(), lo - margin, hi + margin,
                                           &bullet_.dispatcher());
}

// Undoes Park. The mass comes back from s.effectiveMass, which Park leaves alone, but the
// velocities were cleared, so the body starts from rest. Info and flags are set before AddBody so
// that it enters as a moving body.
void PhysicsBuilder::Restore(RigidbodyState& s) {
  btRigidBody& body = *s.body;
  s.link.Reset();
  s.info.parked = false;
  s.info.dynamic = true;
  UpdateMass(s);
  s.link.AddBody(bullet_.world(), body);
  body.forceActivationState(ACTIVE_TAG);
  body.activate(true);
}

void PhysicsBuilder::UnparkAll(std::vector<std::unique_ptr<RigidbodyState>>& bodies) {
  for (auto& b : bodies)
    if (b) Unpark(*b);
}

void PhysicsBuilder::PlaceController(ControllerState& s) {
  const CharacterController& cc = *s.component;
  const Transform& t = cc.transform();
  const Vector3 scale = glm::abs(t.lossyScale());
  const float radius = cc.radius * std::max(scale.x, scale.z);
  // The height includes both caps: height 2 and radius 0.5 at scale 1 give 0.5, and a height below
  // twice the radius gives 0.
  const float half = std::max(0.0f, cc.height * scale.y * 0.5f - radius);
  auto& capsule = static_cast<CapsuleShape&>(*s.shape);
  const bool resized = capsule.getRadius() != radius || capsule.getHalfHeight() != half;
  if (resized) capsule.SetSize(radius, half);
  const Vector3 p = t.TransformPoint(cc.center);
  // When neither size nor position changed, the bounds update is skipped as well.
  if (!resized && p == s.placedPosition) return;
  s.placedPosition = p;
  // The identity rotation keeps the capsule upright however the object is turned.
  s.object->setWorldTransform(MakeTransform(p, Quaternion(1, 0, 0, 0)));
  if (s.link.linked()) bullet_.world().PlaceAabb(s.object.get());
}

// The returned body is not in the world and has no final mass or gravity yet; RebuildBody must
// follow once its solids are known.
std::unique_ptr<RigidbodyState> PhysicsBuilder::MakeBody(Rigidbody& rb, PhysicsSystem& system,
                                                         uint64_t order) {
  auto owned = std::make_unique<RigidbodyState>();
  RigidbodyState& s = *owned;
  s.system = &system;
  s.component = &rb;
  s.transform = &rb.transform();
  s.order = order;
  s.info.kind = ProxyKind::kBody;
  s.info.body = &s;
  s.info.object = &rb.gameObject();
  // A placeholder shape for the constructor until RebuildBody sets the real one.
  s.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, s.compound.get());
  s.body = std::make_unique<btRigidBody>(ci);
  s.bullet = s.body.get();
  s.body->setUserPointer(&s.info);
  // Otherwise the world would overwrite the body's own gravity whenever it is added.
  s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  s.synced = ReadPlacement(*s.transform);
  s.body->setCenterOfMassTransform(MakeTransform(s.synced.position, s.synced.rotation));
  ApplySettings(s, true);
  return owned;
}

// Only records the change for the bodies. ApplyGravityChange passes it on later, so several calls
// in between cost one walk and the last value counts.
bool PhysicsBuilder::SetGravity(const Vector3& g) {
  if (!Finite(g)) {
    log::Error("physics: gravity must be finite, got {0}", math::ToString(g));
    return false;
  }
  gravity_ = g;
  bullet_.world().setGravity(ToBt(g));
  gravityChanged_ = true;
  return true;
}

void PhysicsBuilder::ApplyGravityChange(std::vector<std::unique_ptr<RigidbodyState>>& bodies) {
  if (!gravityChanged_) return;
  gravityChanged_ = false;
  for (auto& b : bodies)
    if (b) {
      // Unparked first, so that the new gravity reaches a body with its real mass, and then woken,
      // since a sleeping body would not start to fall.
      Unpark(*b);
      ApplyGravity(*b);
      if (!b->applied.isKinematic) b->body->activate(true);
    }
}

// Checks the fields one by one and returns null after the first error, before anything is created.
// The capsule is placed before it is linked, so it enters the world with the right bounds.
std::unique_ptr<ControllerState> PhysicsBuilder::MakeController(CharacterController& cc,
                                                                PhysicsSystem& system,
                                                                uint64_t order) {
  const std::string& name = cc.gameObject().Name();
  auto bad = [&](const char* field, float value,
                 const char* rule) -> std::unique_ptr<ControllerState> {
    log::Error("physics: CharacterController on {0}: {1} must be {2}, got {3}", name, field, rule,
               value);
    return nullptr;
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
    return nullptr;
  }
  auto owned = std::make_unique<ControllerState>();
  ControllerState& s = *owned;
  s.system = &system;
  s.component = &cc;
  s.order = order;
  s.shape = std::make_unique<CapsuleShape>(1);
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  s.info.kind = ProxyKind::kController;
  s.info.controller = &s;
  s.info.layers = 1u;  // bodies meet it as layer 0
  s.info.mask = layers_.MaskOf(1u);
  s.info.object = &cc.gameObject();
  s.object->setUserPointer(&s.info);
  PlaceController(s);
  s.link.AddObject(bullet_.world(), *s.object);
  s.object->setActivationState(ISLAND_SLEEPING);
  return owned;
}

}  // namespace engine
