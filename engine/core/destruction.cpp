/*
 * Takes components and whole object subtrees apart, at once or when the queue is flushed. Queue
 * stores ids, Flush turns each back into an object, and ObjectNow and ComponentNow do the work for
 * both Flush and Now. Both of them deactivate first, then call OnDestroy, then use Forget to clear
 * the component from the frame lists, activation and tasks, and only then let it go. Hooks can
 * call back in during these steps, so flags are set before them and positions are looked up after
 * them.
 */
#include "engine/core/destruction.h"

#include <algorithm>

#include "engine/core/activation.h"
#include "engine/core/frame_lists.h"
#include "engine/core/game_object.h"
#include "engine/core/object_registry.h"
#include "engine/log/log.h"
#include "engine/tasks/scheduler.h"

namespace engine {
namespace {

// Lists a parent before its children. ObjectNow walks the list backwards to free it, so this order
// matters.
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (int i = 0; i < object.ChildCount(); ++i)
    CollectSubtree(*object.Child(i), out);
}

bool RefuseTransform(const Component& c) {
  if (!dynamic_cast<const Transform*>(&c)) return false;
  log::Error("scene: a Transform cannot be destroyed; destroy {0} instead", c.Name());
  return true;
}

}  // namespace

void Destruction::Queue(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
    // The id is kept instead of the pointer because the object may be freed before the flush;
    // Lookup then finds nothing.
    pending_.push_back(go->Id());
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (RefuseTransform(*c) || c->destroyQueued_) return;
    c->destroyQueued_ = true;
    pending_.push_back(c->Id());
  } else {
    log::Error("scene: only objects and components can be destroyed");
  }
}

void Destruction::Now(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    ObjectNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (!RefuseTransform(*c)) ComponentNow(*c);
  }
}

void Destruction::Flush() {
  if (inFlush_) return;
  inFlush_ = true;
  while (!pending_.empty()) {
    // Hooks queue into pending_ meanwhile; flushing_ was emptied, with its storage kept.
    flushing_.swap(pending_);
    for (ObjectId id : flushing_) {
      Object* o = registry::Lookup(id);
      if (!o) continue;  // went with a destroyed parent
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        ObjectNow(*go);
      } else {
        // Queue admits only GameObjects and components, so whatever is not the first is the
        // second.
        ComponentNow(*static_cast<Component*>(o));
      }
    }
    flushing_.clear();
  }
  inFlush_ = false;
  if (!lists_.running()) objects_.Compact();
}

void Destruction::Forget(Component& c) {
  lists_.Leave(c);
  activation_.Forget(c);
  tasks_.StopAll(c);
}

void Destruction::ComponentNow(Component& c) {
  GameObject& go = c.gameObject();
  c.destroyQueued_ = true;
  activation_.Deactivate(c);
  if (c.awoken_) c.OnDestroy();
  Forget(c);
  // Searched for only after the hooks, which may have added or removed components and moved this
  // one.
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](const auto& p) { return p.get() == &c; });
  if (it != go.components_.end()) go.components_.erase(it);
  lists_.Tidy();
}

void Destruction::ObjectNow(GameObject& object) {
  // A list of this call's own: hooks may destroy other objects at once.
  if (subtreeDepth_ == subtrees_.size()) subtrees_.emplace_back();
  // A hook that destroys another object takes the next list: the outer call works in subtrees_[0],
  // the inner one in subtrees_[1].
  std::vector<GameObject*>& subtree = subtrees_[subtreeDepth_++];
  subtree.clear();
  CollectSubtree(object, subtree);
  // Flagged before any hook runs, so a hook that queues part of this subtree adds nothing to
  // pending_.
  for (GameObject* go : subtree) {
    go->destroyQueued_ = true;
    for (auto& c : go->components_)
      c->destroyQueued_ = true;
  }
  // Walked by index, with the size read each time, since a hook that adds a component could
  // invalidate iterators.
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->components_.size(); ++i)
      activation_.Deactivate(*go->components_[i]);
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->components_.size(); ++i)
      if (go->components_[i]->awoken_) go->components_[i]->OnDestroy();
  for (GameObject* go : subtree) {
    objectGone_(*go);
    for (auto& c : go->components_)
      Forget(*c);
    go->activeInHierarchy_ = false;
  }
  // Detach the root, then free children before parents.
  Transform& t = object.transform();
  // An object without a parent is listed among the roots. Only the top needs detaching, as the
  // links below it go with the subtree.
  auto& list = t.parent_ ? t.parent_->children_ : objects_.roots();
  list.erase(std::remove(list.begin(), list.end(), &t), list.end());
  // With A holding B and B holding C, the list is A, B, C and the release order C, B, A.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    objects_.Release(**it);
  subtree.clear();
  --subtreeDepth_;
  lists_.Tidy();
}

}  // namespace engine
