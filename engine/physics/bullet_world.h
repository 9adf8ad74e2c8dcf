#pragma once
// BulletWorld: the Bullet pipeline behind one World's physics: collision configuration, our
// dispatcher, the broadphase, our solver, the pair filter and ghost-pair callback, and the
// dynamics world, built in that order and freed in reverse. Private to the physics module.
#include <memory>

#include "engine/physics/bullet_parts.h"

namespace engine {

class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  DynamicsWorld& world() { return *world_; }
  const DynamicsWorld& world() const { return *world_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  btBroadphaseInterface& broadphase() const { return *broadphase_; }
  const GhostPairs& ghostPairs() const { return *ghostCallback_; }

 private:
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<GhostPairs> ghostCallback_;
  std::unique_ptr<DynamicsWorld> world_;
};

}  // namespace engine
