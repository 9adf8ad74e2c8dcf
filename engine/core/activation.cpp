/*
 * Applies changes of active state to components by running their wake and sleep hooks and queueing
 * first Starts. Waking has two steps: Collect marks a whole subtree active and records its
 * components, then WakeFrom sorts and activates them. Deactivation instead runs hooks while it
 * walks down the tree. Hooks may re-enter this code, so state flags change before each hook is
 * called, and nested groups share waking_ as a stack.
 */
#include "engine/core/activation.h"

#include <algorithm>
#include <cassert>

#include "engine/core/frame_lists.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"

namespace engine {

void Activation::Refresh(GameObject& object, bool parentActive) {
  const bool now = !object.isTemplate_ && object.activeSelf_ && parentActive;
  if (now == object.activeInHierarchy_) return;
  if (now) {
    // Entries below `first` belong to an outer group still being woken, so this group sorts, wakes
    // and removes only its own tail.
    const size_t first = waking_.size();
    Collect(object);
    if (holds_ == 0) WakeFrom(first);
    return;
  }
  object.activeInHierarchy_ = false;
  // Indexed, with the size read again each pass, because OnDisable may add components and
  // invalidate iterators.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!c.destroyQueued_) Deactivate(c);
    if (object.activeInHierarchy_) return;  // a hook flipped it again
  }
  // A copy, since hooks run during the recursion may change the child list.
  std::vector<Transform*> children = object.transform().children_;
  for (Transform* child : children)
    Refresh(child->gameObject(), object.activeInHierarchy_);
}

void Activation::Collect(GameObject& object) {
  object.activeInHierarchy_ = true;
  for (const auto& c : object.components_)
    if (!c->destroyQueued_) waking_.push_back({c.get(), c->Type().executionOrder, c->sequence_});
  for (Transform* child : object.transform().children_) {
    GameObject& go = child->gameObject();
    // A child that is already active is skipped, so its components are not collected twice.
    if (!go.isTemplate_ && go.activeSelf_ && !go.activeInHierarchy_) Collect(go);
  }
}

void Activation::WakeFrom(size_t first) {
  std::stable_sort(waking_.begin() + static_cast<std::ptrdiff_t>(first), waking_.end(),
                   [](const Waking& a, const Waking& b) {
                     return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
                   });
  // Groups woken by hooks are appended past `end` and gone again when their call returns.
  const size_t end = waking_.size();
  for (size_t i = first; i < end; ++i) {
    // The Ref is resolved only now, as an earlier hook may have destroyed the component or
    // deactivated its object.
    Component* c = waking_[i].component.Get();
    if (!c || c->destroyQueued_ || !c->gameObject().activeInHierarchy()) continue;
    Activate(*c);
  }
  waking_.resize(first);
}

void Activation::Hold() {
  // Only the outermost hold records the position; nested ones just count. A hold taken inside a
  // hook therefore leaves the outer group's entries alone on release.
  if (holds_++ == 0) heldFrom_ = waking_.size();
}

void Activation::Release() {
  assert(holds_ > 0);
  if (--holds_ == 0) WakeFrom(heldFrom_);
}

void Activation::ComponentAdded(Component& c) {
  if (!c.gameObject().activeInHierarchy()) return;
  if (holds_ > 0) {
    waking_.push_back({&c, c.Type().executionOrder, c.sequence_});
  } else {
    Activate(c);
  }
}

void Activation::EnabledChanged(Component& c) {
  if (!c.gameObject().activeInHierarchy() || c.destroyQueued_) return;
  if (c.enabled()) {
    Activate(c);
  } else {
    Deactivate(c);
  }
}

void Activation::Activate(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Awake may have destroyed the component or deactivated its object, in which case OnEnable must
  // not follow.
  if (c.destroyQueued_ || !c.gameObject().activeInHierarchy()) return;
  if (c.enabled_ && !c.enableCalled_) {
    c.enableCalled_ = true;
    lists_.Refresh(c);
    c.OnEnable();
    if (!c.started_) QueueStart(c);
  }
}

void Activation::Deactivate(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  lists_.Refresh(c);
  c.OnDisable();
}

void Activation::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.push_back(&c);
}

void Activation::FlushStarts() {
  while (!pendingStarts_.empty()) {
    // Swapping leaves pendingStarts_ free to collect what these Starts queue; the outer loop then
    // runs that as the next batch.
    startBatch_.swap(pendingStarts_);
    pendingStarts_.clear();
    std::stable_sort(startBatch_.begin(), startBatch_.end(),
                     [](Component* a, Component* b) { return RunsBefore(*a, *b); });
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component* c = startBatch_[i];
      if (!c) continue;  // destroyed by an earlier Start
      c->startQueued_ = false;
      // A component disabled since it was queued is dropped here. With startQueued_ cleared,
      // enabling it again queues it anew.
      if (c->started_ || c->destroyQueued_ || !c->enableCalled_) continue;
      c->started_ = true;
      lists_.Join(*c);
      c->Start();
    }
    startBatch_.clear();
  }
}

void Activation::Forget(Component& c) {
  if (!c.startQueued_) return;
  std::erase(pendingStarts_, &c);
  // Entries are nulled rather than erased because FlushStarts may be indexing this batch.
  for (auto& entry : startBatch_)
    if (entry == &c) entry = nullptr;
  c.startQueued_ = false;
}

}  // namespace engine
