#pragma once
// The World's object registry: every GameObject in creation order, the root objects in order,
// and the loaded scenes that roots belong to. It owns the objects; destroying one (with its
// calls) is the destruction unit's job, which then releases it here. Holes left by released
// objects close in Compact, never while a walk over the list may be running.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

struct SceneInfo {
  SceneId id;
  std::string name;
};

class ObjectRegistry {
 public:
  ObjectRegistry();
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  /// A new object with its Transform, under `parent` or at the root of the active scene.
  /// Neither activated nor woken: the caller decides.
  GameObject* Create(World& world, std::string name, Transform* parent, bool isTemplate);
  /// Frees `object` (already detached and without calls to make); its slot stays a hole.
  void Release(GameObject& object);
  /// Closes the holes left by released objects.
  void Compact();
  /// Creation order for components and transforms; breaks execution-order ties.
  uint64_t NextSequence() { return nextSequence_++; }

  /// Every object in creation order; null entries are released objects.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  /// Roots of every scene, in order. Transform edits it when it reparents.
  std::vector<Transform*>& roots() { return roots_; }
  const std::vector<Transform*>& roots() const { return roots_; }

  /// First active, live, non-template object with this name.
  GameObject* Find(std::string_view name) const;
  void ForEach(const std::function<void(GameObject&)>& fn, bool includeInactive) const;
  std::vector<GameObject*> RootObjects(SceneId scene) const;

  // Scenes.
  SceneId CreateScene(std::string name);
  SceneId activeScene() const { return activeScene_; }
  void SetActiveScene(SceneId scene) { activeScene_ = scene; }
  const std::string& SceneName(SceneId scene) const;
  const std::vector<SceneInfo>& scenes() const { return scenes_; }
  /// Forgets a scene (its objects must be gone); the kept scene stays.
  void RemoveScene(SceneId scene);

 private:
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<SceneInfo> scenes_;
  SceneId activeScene_ = 1;
  SceneId nextScene_ = 2;
  uint64_t nextSequence_ = 1;
  bool hasHoles_ = false;
};

}  // namespace engine
