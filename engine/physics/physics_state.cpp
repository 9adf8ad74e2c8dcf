/*
 * Links one Bullet object at a time to a world, and recovers an object's placement from its body's
 * centre-of-mass frame.
 */
#include "engine/physics/physics_state.h"

namespace engine {

void WorldLink::AddObject(btDiscreteDynamicsWorld& world, btCollisionObject& object) {
  Reset();
  world.addCollisionObject(&object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  world_ = &world;
  object_ = &object;
  isBody_ = false;
}

void WorldLink::AddBody(btDiscreteDynamicsWorld& world, btRigidBody& body) {
  Reset();
  world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  world_ = &world;
  object_ = &body;
  isBody_ = true;
}

void WorldLink::Reset() {
  // Makes a repeated Reset harmless: ~ColliderBody resets the link before the link's own
  // destructor does.
  if (!world_) return;
  if (isBody_) {
    world_->removeRigidBody(static_cast<btRigidBody*>(object_));
  } else {
    world_->removeCollisionObject(object_);
  }
  world_ = nullptr;
  object_ = nullptr;
}

btTransform RigidbodyState::ObjectFrame() const {
  const btTransform& frame = body->getWorldTransform();
  if (com.isZero()) return frame;
  // Multiplied on the right, so the shift turns with the body: unrotated at (0, 5, 0) with com (0,
  // 1, 0) gives (0, 4, 0).
  return frame * btTransform(btMatrix3x3::getIdentity(), -com);
}

}  // namespace engine
