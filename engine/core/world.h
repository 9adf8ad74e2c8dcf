#pragma once
// The World owns every GameObject and runs the frame. One frame, in this order:
//   1. systems' BeginFrame (input is read)
//   2. zero or more fixed steps: pending Starts, FixedUpdate, systems' FixedStep (physics,
//      then trigger reports)
//   3. pending Starts (before a component's first Update)
//   4. Update
//   5. tasks waiting a frame or seconds
//   6. delayed calls (Invoke)
//   7. LateUpdate
//   8. systems' Render
//   9. tasks waiting for the end of the frame
//  10. end-of-frame destruction
//  11. end-of-frame actions (a pending scene switch)
// Game time is the frame time, capped by maximumDeltaTime, times timeScale.
//
// The World is the front of a few units, each in its own file: ObjectRegistry (objects, roots,
// scenes), Activation (Awake, OnEnable, OnDisable, pending Starts), FrameLists (Update,
// LateUpdate, FixedUpdate), Destruction, TreeCopier (Instantiate), DelayedCalls (Invoke and
// end-of-frame actions) and the TaskScheduler. Step below is the one place that orders them.
// Every phase runs components by execution order (lower first), then creation order. That holds
// for Awake and OnEnable too: objects that become active together (an activated subtree, a
// copy, a whole scene) wake in that order, whatever their place in the hierarchy or the file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/activation.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/destruction.h"
#include "engine/core/frame_lists.h"
#include "engine/core/game_object.h"
#include "engine/core/object_registry.h"
#include "engine/core/tree_copier.h"
#include "engine/core/type_info.h"
#include "engine/tasks/scheduler.h"

namespace engine {

/// An engine module plugged into the frame (physics, input, rendering).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void BeginFrame() {}
  /// After the FixedUpdates of one fixed step; dt in seconds.
  virtual void FixedStep(float /*dt*/) {}
  virtual void Render() {}
  /// Before an object is destroyed (after its OnDestroy calls).
  virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

struct TimeState {
  float deltaTime = 0;           // scaled, capped frame time; the fixed step inside FixedUpdate
  float unscaledDeltaTime = 0;   // the frame time as given
  float fixedDeltaTime = 0.02f;  // seconds per physics step
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's time
  double time = 0;                       // scaled seconds since start
  double unscaledTime = 0;
  double fixedTime = 0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world most recently created and still alive.
  static World& Current();
  static World* CurrentOrNull();

  // Objects.
  /// A new active object at the root of the active scene, or under `parent`.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  /// A new template object: never active, no lifecycle calls; Instantiate copies it.
  GameObject* CreateTemplate(std::string name, Transform* parent = nullptr);
  /// Deep copy of `original` and its descendants with their reflected fields. References
  /// inside the copied tree point to the copies; references outside it are kept. The copy's
  /// local placement is the original's, under `parent` (or at the root of the active scene).
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  template <class T>
  T* Instantiate(const T& componentOfOriginal, Transform* parent = nullptr);
  /// Destroys a GameObject (with its subtree) or a component at the end of the frame.
  void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  /// Moves a root object into the kept scene, which survives scene changes.
  void DontDestroyOnLoad(GameObject& object);

  // Scenes.
  SceneId CreateScene(std::string name);
  SceneId activeScene() const { return objects_.activeScene(); }
  void SetActiveScene(SceneId scene);
  const std::string& SceneName(SceneId scene) const;
  std::vector<SceneInfo> LoadedScenes() const;
  /// Destroys every object of the scene now, with their destruction calls.
  void UnloadScene(SceneId scene);
  std::vector<GameObject*> RootObjects(SceneId scene) const;
  /// Roots of every scene, in order.
  const std::vector<Transform*>& roots() const { return objects_.roots(); }

  // Searches among loaded objects (templates never match).
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  /// First active object with this name. A name with slashes is a path as scene files write
  /// references ("UI/UpgradePanel/Content"): from the first root of that name down through the
  /// first child of each name. `includeInactive` also finds hidden objects.
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const;

  // Frame.
  /// Runs one frame of `frameSeconds` unscaled time.
  void Step(float frameSeconds);
  /// Runs `frames` frames of `frameSeconds` each.
  void Run(int frames, float frameSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  TaskScheduler& tasks() { return tasks_; }
  /// Runs `action` at the end of the current frame, after destruction.
  void AtEndOfFrame(std::function<void()> action);
  /// Invoke() support: calls `operation` on `component` once `seconds` have passed.
  void ScheduleCall(Component& component, const OperationInfo& operation, float seconds);
  void CancelCalls(const Component& component, std::string_view operation);

  /// While a WakeGroup lives, objects that become active wait for their Awake and OnEnable;
  /// when the last one ends, all of them wake together, lower execution orders first, then in
  /// creation order. Scene activation wraps its top-level objects in one. Any single activation
  /// (SetActive, Instantiate) already wakes its whole subtree in that order.
  class WakeGroup {
   public:
    explicit WakeGroup(World& world) : world_(world) { world_.activation_.Hold(); }
    ~WakeGroup() { world_.activation_.Release(); }
    WakeGroup(const WakeGroup&) = delete;
    WakeGroup& operator=(const WakeGroup&) = delete;

   private:
    World& world_;
  };

  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // Quitting.
  /// Asks the application to quit. Valid at any time, from any component; it only sets a flag:
  /// the frame in progress runs to its end, and the app's loop stops before the next frame and
  /// leaves the usual way (SendApplicationQuit, the save closed, exit code 0). Stepping the
  /// World further (tests) still works. The request stays until the World ends.
  void RequestQuit() { quitRequested_ = true; }
  /// True once RequestQuit was called; app loops read it after every frame.
  bool quitRequested() const { return quitRequested_; }

  // Systems.
  /// Adds an engine module; safe also from inside another system's phase (it joins the
  /// frame's later phases).
  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back({std::type_index(typeid(T)), std::move(system)});
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
    return nullptr;
  }

  // Called by GameObject and Component.
  void OnComponentAdded(Component& c);
  void OnEnabledChanged(Component& c);
  void OnFrameIdleChanged(Component& c);
  void OnActiveChanged(GameObject& object);

 private:
  friend class Transform;
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
  };

  GameObject* NewObject(std::string name, Transform* parent, bool isTemplate);
  void RunFixedSteps();
  void ObjectGone(GameObject& object);
  /// Stamps the subtree of the object a GameObject or Component belongs to (Transform).
  static void SubtreeChanged(Object* object);

  static World* current_;
  World* previous_ = nullptr;

  // Declared in the order they depend on each other; each does one job (see its header).
  ObjectRegistry objects_;
  FrameLists lists_;
  Activation activation_{lists_};
  TaskScheduler tasks_;
  Destruction destruction_{objects_, activation_, lists_, tasks_,
                           [this](GameObject& go) { ObjectGone(go); }};
  TreeCopier copier_{*this, objects_};
  DelayedCalls calls_;
  std::vector<SystemEntry> systems_;
  TimeState time_;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
};

template <class T>
T* World::Instantiate(const T& componentOfOriginal, Transform* parent) {
  const GameObject& original = componentOfOriginal.gameObject();
  // Find the component's position among the original's own components, then the copy's.
  size_t index = 0;
  for (; index < original.components().size(); ++index)
    if (original.components()[index].get() == &componentOfOriginal) break;
  GameObject* copy = Instantiate(original, parent);
  if (!copy || index >= copy->components().size()) return nullptr;
  return static_cast<T*>(copy->components()[index].get());
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : objects_.objects()) {
    if (!o || o->isTemplate_ || o->destroyQueued_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& o : objects_.objects()) {
    if (!o || o->isTemplate_ || o->destroyQueued_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    for (const auto& c : o->components_)
      if (T* t = ObjectCast<T>(c.get()); t && !c->destroyQueued_) out.push_back(t);
  }
  return out;
}

/// Shortcuts on the current world, in the style the game code reads best.
namespace Time {
inline float deltaTime() {
  return World::Current().time().deltaTime;
}
inline float unscaledDeltaTime() {
  return World::Current().time().unscaledDeltaTime;
}
inline float fixedDeltaTime() {
  return World::Current().time().fixedDeltaTime;
}
inline float time() {
  return static_cast<float>(World::Current().time().time);
}
inline float timeScale() {
  return World::Current().time().timeScale;
}
inline void SetTimeScale(float s) {
  World::Current().time().timeScale = s;
}
inline uint64_t frameCount() {
  return World::Current().time().frameCount;
}
}  // namespace Time

inline void Destroy(Object* object) {
  World::Current().Destroy(object);
}
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return World::Current().Instantiate(original, parent);
}
template <class T>
T* Instantiate(const T& componentOfOriginal, Transform* parent = nullptr) {
  return World::Current().Instantiate(componentOfOriginal, parent);
}

}  // namespace engine
