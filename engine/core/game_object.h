#pragma once
// GameObject: a named, activatable node with a Transform and components. Created and owned by
// the World; reached by others through Ref<GameObject>.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class TypeInfo;

/// Scene membership of a root object. Kept objects survive scene changes.
using SceneId = int;
inline constexpr SceneId kKeptScene = 0;

class GameObject final : public Object {
 public:
  using Super = Object;
  static const TypeInfo& StaticType();
  static TypeInfo BuildType();  // the reflection table, defined by BH_REFLECT
  const TypeInfo& Type() const override;

  ~GameObject() override;

  const std::string& Name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and all its ancestors; always false for template objects.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  /// Template objects are never active and receive no lifecycle calls; Instantiate copies them.
  bool isTemplate() const { return isTemplate_; }
  /// True from the moment Destroy or DestroyImmediate takes the object, and for every object
  /// of a subtree while it is destroyed: it is on its way out, though hooks may still run.
  bool destroying() const { return destroyQueued_; }
  SceneId scene() const;

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  /// Adds a default component of `type`; Awake and OnEnable run at once on active objects.
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ObjectCast<T>(c.get()); t && !c->destroyQueued_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = ObjectCast<T>(c.get()); t && !c->destroyQueued_) out.push_back(t);
    return out;
  }
  /// Searches this object, then its descendants depth-first; inactive ones only on request.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  Component* GetComponent(const TypeInfo& type) const;
  // Hierarchy shortcuts that need no Transform definition.
  int ChildCount() const;
  GameObject* Child(int index) const;
  GameObject* ParentObject() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class ObjectRegistry;
  friend class Activation;
  friend class Destruction;
  friend class TreeCopier;
  GameObject(World& world, std::string name, bool isTemplate);

  World* world_;
  std::string name_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  SceneId scene_ = kKeptScene;  // meaningful on roots; children follow their root
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyQueued_ = false;
  size_t index_ = 0;  // position in the World's object list
};

}  // namespace engine

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (int i = 0; i < ChildCount(); ++i)
    if (T* t = Child(i)->template GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return out;
  for (T* t : GetComponents<T>())
    out.push_back(t);
  for (int i = 0; i < ChildCount(); ++i)
    for (T* t : Child(i)->template GetComponentsInChildren<T>(includeInactive))
      out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* go = this; go; go = go->ParentObject()) {
    if (!includeInactive && !go->activeInHierarchy_ && !go->isTemplate_) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace engine

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
}  // namespace engine

#include "engine/core/transform.h"
