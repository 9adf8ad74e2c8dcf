#pragma once
// The waking half of the lifecycle: Awake and OnEnable when objects become active, OnDisable
// when they stop, and the queue of pending Starts.
//
// Objects that become active together (an activated subtree, a copy, everything inside a
// hold) wake in execution order, then creation order, whatever their place in the tree; each
// component gets Awake and then OnEnable before the next one wakes. A hook may activate more
// objects: those wake at once, as a group of their own. Components destroyed or deactivated
// by an earlier hook of the group do not wake.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class FrameLists;
class GameObject;

class Activation {
 public:
  explicit Activation(FrameLists& lists) : lists_(lists) {}
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

  /// Brings `object` and its subtree in line with its active flags under a parent that is
  /// (or is not) active in the hierarchy.
  void Refresh(GameObject& object, bool parentActive);
  /// A component added to an active object wakes at once (or with the held group).
  void ComponentAdded(Component& c);
  void EnabledChanged(Component& c);
  /// OnDisable, when OnEnable ran.
  void Deactivate(Component& c);

  /// While held, objects that become active wait; the last Release wakes them all together.
  void Hold();
  void Release();

  /// Runs pending Starts (in execution order, then creation order); a Start that queues more
  /// runs them in the same call. Started components join the frame lists.
  void FlushStarts();
  /// Drops `c` from the pending Starts (it is being destroyed).
  void Forget(Component& c);

 private:
  struct Waking {
    Ref<Component> component;
    int order;
    uint64_t sequence;
  };
  void Activate(Component& c);
  void QueueStart(Component& c);
  void Collect(GameObject& object);
  void WakeFrom(size_t first);

  FrameLists& lists_;
  std::vector<Waking> waking_;  // components becoming active, woken in order
  int holds_ = 0;
  size_t heldFrom_ = 0;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startBatch_;
};

}  // namespace engine
