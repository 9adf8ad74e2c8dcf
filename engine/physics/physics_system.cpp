/*
 * Builds the units behind one World's physics and runs its fixed step; nearly everything else here
 * forwards a call to the unit that does the work. Changes made between steps are mostly noted and
 * picked up by the next FixedStep, which brings Transforms into Bullet, simulates, writes the
 * results back and then reports triggers. Unpark, Teleport and PlaceController go straight to the
 * builder instead of waiting in a list.
 */
#include "engine/physics/physics_system.h"

#include "engine/physics/bullet_world.h"
#include "engine/physics/layer_matrix.h"
#include "engine/physics/physics_builder.h"
#include "engine/physics/physics_registry.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_sync.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_reports.h"

namespace engine {

// Members are initialised in the order the header declares them, and each unit takes references to
// earlier ones, so reordering them there would dereference a null pointer here. The sync keeps a
// reference to the counter inside the reports, so the reports must outlive it.
PhysicsSystem::PhysicsSystem()
    : bullet_(std::make_unique<BulletWorld>()),
      layers_(std::make_unique<LayerMatrix>()),
      reports_(std::make_unique<TriggerReports>(*bullet_, *layers_)),
      builder_(std::make_unique<PhysicsBuilder>(*bullet_, *layers_, reports_->passCounter())),
      registry_(std::make_unique<PhysicsRegistry>(*this, *bullet_, *layers_, *builder_)),
      sync_(
          std::make_unique<PhysicsSync>(*bullet_, *builder_, *registry_, reports_->passCounter())) {
  bullet_->world().setGravity(ToBt(builder_->gravity()));
}

// The units go in reverse order: components let go and bodies leave the world before any
// Bullet object is freed.
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(World& world) {
  if (PhysicsSystem* s = world.GetSystem<PhysicsSystem>()) return *s;
  return *world.AddSystem(std::make_unique<PhysicsSystem>());
}

PhysicsSystem* PhysicsSystem::Find(const World& world) {
  return world.GetSystem<PhysicsSystem>();
}

void PhysicsSystem::FixedStep(float dt) {
  registry_->Compact();
  if (layers_->TakeChanged()) registry_->RefreshAllProxies();
  builder_->ApplyGravityChange(registry_->bodies());

  sync_->SyncIn();
  // One step of exactly dt.
  bullet_->world().moved.clear();
  // SyncOut walks these lists of raw pointers after the step, so they are emptied first to hold
  // only what this step adds.
  bullet_->world().asleep.clear();
  bullet_->dispatcher().touched.clear();
  bullet_->dispatcher().step = dt;
  // Zero substeps turns off Bullet's time accumulator: a dt of 0.02 simulates 0.02 at once and
  // carries no remainder over.
  bullet_->world().stepSimulation(dt, 0, dt);
  sync_->SyncOut();

  reports_->Compute(bullet_->ghostPairs().paired());
  reports_->Deliver();
}

btDiscreteDynamicsWorld& PhysicsSystem::bulletWorld() {
  return bullet_->world();
}

int PhysicsSystem::collisionObjectCount() const {
  return bullet_->world().getNumCollisionObjects();
}

// Layers and gravity.

bool PhysicsSystem::SetLayers(const PhysicsLayers& layers) {
  return layers_->Set(layers);
}

int PhysicsSystem::NameToLayer(std::string_view name) const {
  return layers_->NameToLayer(name);
}

const std::string& PhysicsSystem::LayerToName(int layer) const {
  return layers_->LayerToName(layer);
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  layers_->Ignore(a, b, ignore);
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
  return layers_->IsIgnored(a, b);
}

bool PhysicsSystem::LayersCollide(int a, int b) const {
  return layers_->Collide(a, b);
}

Vector3 PhysicsSystem::gravity() const {
  return builder_->gravity();
}

void PhysicsSystem::SetGravity(const Vector3& g) {
  builder_->SetGravity(g);
}

// Registration.

void PhysicsSystem::Register(Collider& collider) {
  registry_->Register(collider);
}

void PhysicsSystem::Unregister(Collider& collider) {
  registry_->Unregister(collider);
}

void PhysicsSystem::Register(Rigidbody& body) {
  registry_->Register(body);
}

// The queue is cleared of the body first, while its state is still reachable, because SyncIn
// dereferences every queued pointer.
void PhysicsSystem::Unregister(Rigidbody& body) {
  if (body.state) sync_->Forget(*body.state);
  registry_->Unregister(body);
}

void PhysicsSystem::BodyChanged(RigidbodyState& state) {
  registry_->MarkChanged(state);
}

void PhysicsSystem::ColliderChanged(ColliderBody& collider) {
  registry_->MarkChanged(collider);
}

void PhysicsSystem::Register(CharacterController& controller) {
  registry_->Register(controller);
}

void PhysicsSystem::Unregister(CharacterController& controller) {
  registry_->Unregister(controller);
}

// The caller stores the amount in pendingVelocityChange; this only queues the body. Queuing twice
// is harmless: with 5 pending, SyncIn adds 5, zeroes it, then adds 0.
void PhysicsSystem::QueueVelocityChange(RigidbodyState& state) {
  sync_->QueueVelocityChange(state);
}

void PhysicsSystem::Unpark(RigidbodyState& state) {
  builder_->Unpark(state);
}

void PhysicsSystem::Teleport(RigidbodyState& state, const Vector3& position,
                             const Quaternion& rotation) {
  builder_->Teleport(state, position, rotation);
}

void PhysicsSystem::PlaceController(ControllerState& state) {
  builder_->PlaceController(state);
}

}  // namespace engine
