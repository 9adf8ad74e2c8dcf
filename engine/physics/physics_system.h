#pragma once
// The physics of one World: a Bullet dynamics world behind the Rigidbody, collider and
// CharacterController components. Added to a World on first use (PhysicsSystem::Of); the
// components register in OnEnable and leave in OnDisable. This class is the front and runs the
// step; the work is done by the module's private units: BulletWorld (the Bullet pipeline),
// LayerMatrix, PhysicsRegistry (who is registered and moves with whom), PhysicsBuilder (the
// Bullet objects), PhysicsSync (Transforms in and out) and TriggerReports.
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
// Cost per step: only bodies and colliders whose Transform or fields changed since the last
// step are synced (told by the Transforms' change hooks and the components' setters); a
// resting body, a static collider and an unmoved trigger cost the sync nothing. Trigger pairs
// where neither side moved keep last step's result.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

class btDiscreteDynamicsWorld;

namespace engine {

class BulletWorld;
class CharacterController;
class Collider;
class LayerMatrix;
class PhysicsBuilder;
class PhysicsLayers;
class PhysicsRegistry;
class PhysicsSync;
class Rigidbody;
class TriggerReports;
struct ColliderBody;
struct ControllerState;
struct RigidbodyState;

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
  /// Whether the box (centre, half extents, rotation) overlaps a solid collider on `layerMask`;
  /// touching is not overlapping (box edges are rounded by Bullet's 4 cm margin). With `push`,
  /// also the shortest move that takes the box out of the collider it enters deepest (zero
  /// when none is known: a non-convex collider). Allocation-free for convex colliders.
  bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                LayerMask layerMask, Vector3* push = nullptr) const;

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
  bool LayersCollide(int a, int b) const;
  /// Units per second squared.
  Vector3 gravity() const;
  void SetGravity(const Vector3& g);

  // Registration, from the components' OnEnable / OnDisable (and destructors).
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(CharacterController& controller);
  void Unregister(CharacterController& controller);

  /// Notes that a component's fields changed (its setters): synced at the next step.
  void BodyChanged(RigidbodyState& state);
  void ColliderChanged(ColliderBody& collider);
  /// Notes that `state` has a velocity change (AddForce) for the next step.
  void QueueVelocityChange(RigidbodyState& state);
  /// Gives a parked (long asleep) body back to the simulation before its velocity is set.
  void Unpark(RigidbodyState& state);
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

 private:
  // In construction order (destroyed in reverse): the registry lets go of everything before
  // the Bullet world goes.
  std::unique_ptr<BulletWorld> bullet_;
  std::unique_ptr<LayerMatrix> layers_;
  std::unique_ptr<TriggerReports> reports_;
  std::unique_ptr<PhysicsBuilder> builder_;
  std::unique_ptr<PhysicsRegistry> registry_;
  std::unique_ptr<PhysicsSync> sync_;
};

}  // namespace engine
