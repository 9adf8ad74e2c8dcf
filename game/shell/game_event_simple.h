#pragma once
// SimpleGameEvent<T>: a GameEvent<> whose concrete class T reaches its live asset through
// statics. The asset is the one the latest GameEventsManager gathered (EventObject); used
// before a manager initialised it, the statics log an error and do nothing.
//
// GameStartEvent: the run-once event raised by the start panel's tap.
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "game/shell/events_manager.h"
#include "game/shell/game_event.h"

template <class T>
class SimpleGameEvent : public GameEvent<> {
 public:
  using Super = GameEvent<>;

  /// The live asset of class T: set by each manager's initialisation.
  static inline engine::Ref<T> EventObject;

  static bool IsActive() {
    T* live = Live("IsActive");
    return live && live->IsRaised();
  }
  static void Invoke() {
    if (T* live = Live("Invoke")) live->Raise();
  }
  static void Register(engine::Delegate<> action) {
    if (T* live = Live("Register")) live->RegisterListener(std::move(action));
  }
  static void UnRegister(const engine::Delegate<>& action) {
    if (T* live = Live("UnRegister")) live->UnRegisterListener(action);
  }

  void OnAwake() override {
    EventObject = dynamic_cast<T*>(GameEventsManager::FindEventByType(T::StaticType()));
  }

 private:
  static T* Live(const char* operation) {
    T* live = EventObject.Get();
    if (!live) {
      engine::log::Error("events: {0}.{1} used before a GameEventsManager initialised the event",
                         T::StaticType().name, operation);
    }
    return live;
  }
};

class GameStartEvent : public SimpleGameEvent<GameStartEvent> {
  BH_OBJECT(GameStartEvent, SimpleGameEvent<GameStartEvent>)

 protected:
  bool runOnce() const override { return true; }
};
