#pragma once
// SimpleGameResource<T1, T2>: a GameResource<T2> whose concrete class T1 reaches its live asset
// through statics. The asset is the one the latest GameResourceManager found (ResourceObject);
// the statics are valid only after a manager initialised the resources. Used before that, they
// log an error and read the value type's default (writes and registrations are dropped).
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "game/shell/game_resource.h"
#include "game/shell/game_resource_manager.h"

template <class T1, class T2>
class SimpleGameResource : public GameResource<T2> {
  BH_OBJECT(SimpleGameResource, GameResource<T2>)

  /// The live asset of class T1: set by each manager's initialisation, absent before.
  static inline engine::Ref<T1> ResourceObject;

  static void Register(engine::Delegate<T2> action) {
    if (T1* live = Live("Register")) live->RegisterListener(std::move(action));
  }
  static void UnRegister(const engine::Delegate<T2>& action) {
    if (T1* live = Live("UnRegister")) live->UnRegisterListener(action);
  }
  static T2 Value() {
    T1* live = Live("Value");
    return live ? live->value() : T2{};
  }
  static void SetValue(T2 newValue) {
    if (T1* live = Live("SetValue")) live->value(newValue);
  }

  void OnAwake() override {
    ResourceObject = dynamic_cast<T1*>(GameResourceManager::FindEventByType(T1::StaticType()));
    GameResource<T2>::OnAwake();
  }

 private:
  // The live asset, or nullptr with an error line naming the call.
  static T1* Live(const char* operation) {
    T1* live = ResourceObject.Get();
    if (!live) {
      engine::log::Error(
          "resources: {0}.{1} used before a GameResourceManager initialised the resource",
          T1::StaticType().name, operation);
    }
    return live;
  }
};
