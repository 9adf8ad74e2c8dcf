#pragma once
// Components: behaviour attached to a GameObject. The World calls the lifecycle hooks in the
// frame order documented in world.h. Override hooks as public members; a type joins the update,
// late-update and fixed-update lists only if it overrides those hooks.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/tasks/task.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class World;
struct OperationInfo;

class Component : public Object {
 public:
  static const TypeInfo& StaticType();
  static TypeInfo BuildType();  // the reflection table, defined by BH_REFLECT
  const TypeInfo& Type() const override;
  using Super = Object;

  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;
  const std::string& Name() const override;

  bool enabled() const { return enabled_; }
  /// Enabling or disabling calls OnEnable/OnDisable when the object is active.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  /// A component whose Update, LateUpdate and FixedUpdate have nothing to do for now may say
  /// so: while frame-idle the frame lists pass it over without touching it. Whoever gives it
  /// work again (its own event handlers, a state change) clears it. Not a designer setting: it
  /// does not show in enabled() and calls no OnEnable / OnDisable.
  void SetFrameIdle(bool idle);
  bool frameIdle() const { return frameIdle_; }

  // Lifecycle hooks.
  /// Once, when the object first becomes active (also when the component is disabled).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  /// Once, before the component's first FixedUpdate or Update.
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  /// After each physics step, for this object's colliders and trigger volumes.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// Only when Awake ran.
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  /// After a tool (the developer overlay) wrote designer fields of this live component through
  /// reflection, so that a component whose setters do more than store can catch up.
  virtual void OnValidate() {}

  // Tasks across frames, owned by this component. They stop when the object is deactivated or
  // destroyed, not when the component is only disabled.
  /// Runs `task` to its first wait inside this call. `name` allows StopTasks(name).
  TaskHandle StartTask(Task task, std::string_view name = {});
  void StopTask(TaskHandle& handle);
  void StopTasks(std::string_view name);
  void StopAllTasks();
  bool IsTaskRunning(const TaskHandle& handle) const;

  /// Calls the reflected operation `operation` of this component after `seconds` of game time.
  void Invoke(std::string_view operation, float seconds);
  void CancelInvoke(std::string_view operation = {});

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

 private:
  friend class GameObject;
  friend class World;
  friend class Activation;
  friend class Destruction;
  friend class FrameLists;
  friend class TreeCopier;
  friend class ObjectRegistry;
  friend bool RunsBefore(const Component& a, const Component& b);
  GameObject* gameObject_ = nullptr;
  uint64_t sequence_ = 0;  // creation order, breaks execution-order ties
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool inLists_ = false;
  bool frameIdle_ = false;
  uint32_t listIndex_[3] = {0, 0, 0};  // position in each frame list it is in
};

}  // namespace engine

// Component and GameObject are used together; this brings in the rest of the object model.
#include "engine/core/game_object.h"
