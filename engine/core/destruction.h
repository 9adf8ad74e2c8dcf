#pragma once
// The ending half of the lifecycle: Destroy (queued to the end of the frame) and
// DestroyImmediate, for an object with its subtree or for one component.
//
// An object's subtree goes in three sweeps, so that every hook sees the others still in
// place: first every component gets OnDisable, then OnDestroy (only where Awake ran), then the
// systems hear of each object and the objects are freed, children before parents.
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Activation;
class Component;
class FrameLists;
class GameObject;
class ObjectRegistry;
class TaskScheduler;

class Destruction {
 public:
  /// `objectGone` is told of each object after its OnDestroy calls, before it is freed.
  Destruction(ObjectRegistry& objects, Activation& activation, FrameLists& lists,
              TaskScheduler& tasks, std::function<void(GameObject&)> objectGone)
      : objects_(objects),
        activation_(activation),
        lists_(lists),
        tasks_(tasks),
        objectGone_(std::move(objectGone)) {}
  Destruction(const Destruction&) = delete;
  Destruction& operator=(const Destruction&) = delete;

  /// Queues a GameObject or a component (not a Transform) for the end of the frame.
  void Queue(Object* object);
  /// Destroys a GameObject with its subtree, or a component, now.
  void Now(Object* object);
  void ObjectNow(GameObject& object);
  /// Destroys what was queued, including what its hooks queue. Called from a hook during a
  /// flush, it returns at once: the running flush takes what was queued.
  void Flush();

 private:
  void ComponentNow(Component& c);
  void Forget(Component& c);

  ObjectRegistry& objects_;
  Activation& activation_;
  FrameLists& lists_;
  TaskScheduler& tasks_;
  std::function<void(GameObject&)> objectGone_;
  std::vector<ObjectId> pending_;
  /// The batch Flush is destroying; swapped with pending_ so that both keep their storage.
  std::vector<ObjectId> flushing_;
  bool inFlush_ = false;
  /// Subtree lists of the ObjectNow calls in progress (hooks may destroy more at once), kept
  /// so that destroying allocates nothing once warm; a deque keeps outer lists in place.
  std::deque<std::vector<GameObject*>> subtrees_;
  size_t subtreeDepth_ = 0;
};

}  // namespace engine
