/*
 * Stores all game objects in creation order, along with the root transforms and the scene list.
 * Create links a new object into its parent or the roots, Release empties its slot, and Compact
 * later closes the gaps. Each object remembers its slot in index_, so releasing needs no search.
 * Walks over the list must skip empty slots until Compact has run.
 */
#include "engine/core/object_registry.h"

#include <algorithm>

namespace engine {

ObjectRegistry::ObjectRegistry() {
  scenes_.push_back({kKeptScene, "DontDestroyOnLoad"});
  scenes_.push_back({1, "Main"});
}

GameObject* ObjectRegistry::Create(World& world, std::string name, Transform* parent,
                                   bool isTemplate) {
  auto object = std::unique_ptr<GameObject>(new GameObject(world, std::move(name), isTemplate));
  GameObject* go = object.get();
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = go;
  transform->sequence_ = NextSequence();
  transform->subtreeVersion_ = transform->sequence_;  // fresh: never an old object's stamp
  go->transform_ = transform.get();
  go->components_.push_back(std::move(transform));
  go->index_ = objects_.size();
  objects_.push_back(std::move(object));

  Transform& t = go->transform();
  // Linked directly rather than through SetParent, so nothing is activated or restamped here. A
  // child keeps the default scene_, since GameObject::scene reads the root's.
  t.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&t);
  } else {
    roots_.push_back(&t);
    go->scene_ = activeScene_;
  }
  return go;
}

void ObjectRegistry::Release(GameObject& object) {
  objects_[object.index_].reset();
  hasHoles_ = true;
}

void ObjectRegistry::Compact() {
  if (!hasHoles_) return;
  hasHoles_ = false;
  // Erasing keeps creation order but shifts later entries, so indices are renumbered: with slot 1
  // of 0, 1, 2 released, the object at 2 moves to 1.
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i)
    objects_[i]->index_ = i;
}

GameObject* ObjectRegistry::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->isTemplate_ && o->activeInHierarchy_ && !o->destroyQueued_ && o->name_ == name)
      return o.get();
  return nullptr;
}

void ObjectRegistry::ForEach(const std::function<void(GameObject&)>& fn,
                             bool includeInactive) const {
  // By index: fn may create objects.
  for (size_t i = 0; i < objects_.size(); ++i) {
    // Fetched anew each turn, as fn may have grown the vector and moved its storage. Objects
    // appended by fn are visited too.
    GameObject* o = objects_[i].get();
    if (!o || o->isTemplate_ || o->destroyQueued_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    fn(*o);
  }
}

std::vector<GameObject*> ObjectRegistry::RootObjects(SceneId scene) const {
  std::vector<GameObject*> out;
  for (Transform* t : roots_)
    if (t->gameObject().scene_ == scene) out.push_back(&t->gameObject());
  return out;
}

SceneId ObjectRegistry::CreateScene(std::string name) {
  SceneId id = nextScene_++;
  scenes_.push_back({id, std::move(name)});
  return id;
}

const std::string& ObjectRegistry::SceneName(SceneId scene) const {
  for (const auto& s : scenes_)
    if (s.id == scene) return s.name;
  // Gives an unknown id an empty name that is safe to return by reference.
  static const std::string none;
  return none;
}

void ObjectRegistry::RemoveScene(SceneId scene) {
  if (scene == kKeptScene) return;
  std::erase_if(scenes_, [&](const SceneInfo& s) { return s.id == scene; });
}

}  // namespace engine
