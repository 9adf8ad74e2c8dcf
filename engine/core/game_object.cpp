/*
 * Carries out teardown, activation, adding components by type and lookups for a scene node. Parent
 * and child queries go through the node's Transform, which holds the links. Changes are stored
 * here first and then reported to the World, which therefore sees the new state.
 */
#include "engine/core/game_object.h"

#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

BH_REFLECT(GameObject) {
  return TypeBuilder<GameObject>("GameObject").Build();
}
const TypeInfo& GameObject::Type() const {
  return StaticType();
}

GameObject::GameObject(World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), isTemplate_(isTemplate) {}

GameObject::~GameObject() {
  // Components go before the transform they hang from.
  while (components_.size() > 1)
    components_.pop_back();
  // Only the Transform is left by now: ObjectRegistry::Create puts it first in the list, and the
  // loop pops from the back.
  components_.clear();
}

// Climbs to the root because scene_ is kept current only there.
SceneId GameObject::scene() const {
  const Transform* t = transform_;
  while (t->parent())
    t = t->parent();
  return t->gameObject().scene_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->OnActiveChanged(*this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.isComponent || !type.create) {
    log::Error("scene: {0} is not a component type that can be added", type.name);
    return nullptr;
  }
  if (&type == &Transform::StaticType()) {
    log::Error("scene: {0} already has a Transform", name_);
    return nullptr;
  }
  std::unique_ptr<Object> made = type.create();
  auto* c = static_cast<Component*>(made.release());
  // Owner and list entry are set before the World is told, so hooks it runs can already reach the
  // object and find the component.
  c->gameObject_ = this;
  components_.emplace_back(c);
  world_->OnComponentAdded(*c);
  return c;
}

int GameObject::ChildCount() const {
  return transform_->childCount();
}
GameObject* GameObject::Child(int index) const {
  return &transform_->GetChild(index)->gameObject();
}
GameObject* GameObject::ParentObject() const {
  return transform_->parent() ? &transform_->parent()->gameObject() : nullptr;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (!c->destroyQueued_ && c->Type().IsA(type)) return c.get();
  return nullptr;
}

}  // namespace engine
