/*
 * Assembles one Bullet pipeline and installs the engine's own hooks in it. The world receives raw
 * pointers and owns none of the parts, so the members holding them must outlive it.
 */
#include "engine/physics/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace engine {

BulletWorld::BulletWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<Solver>();
  filter_ = std::make_unique<OverlapFilter>();
  ghostCallback_ = std::make_unique<GhostPairs>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                           config_.get());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->getPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
  // Static objects are kept asleep; whoever moves one updates its bounds.
  world_->setForceUpdateAllAabbs(false);
  // These two callbacks are globals in Bullet, not settings of one world: each BulletWorld writes
  // the same function, and destroying one leaves it installed.
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
}

BulletWorld::~BulletWorld() = default;

}  // namespace engine
