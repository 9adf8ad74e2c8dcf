#pragma once
// EventsManagerBase<T>: the scene component that initialises the shared game events. At
// creation it publishes itself in `Instance` (the last created wins), gathers the concrete
// manager's event fields in declaration order (GatherEvents), stable-sorts them by InitOrder
// and calls OnAwake on each; at destruction it clears every gathered event, so listeners of an
// ended scene never fire again and run-once events can fire again in the next scene.
//
// GameEventsManager is the game's manager: it holds the GameStartEvent asset.
#include <algorithm>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/shell/game_event.h"

template <class T>
class EventsManagerBase : public engine::Component {
 public:
  using Super = engine::Component;

  /// The live manager; absent before the first one is created and after it is destroyed.
  static T* Instance() { return instance_.Get(); }

  /// The first gathered event of the live manager whose exact class is `type`, or nullptr.
  static GameEventBase* FindEventByType(const engine::TypeInfo& type) {
    T* manager = Instance();
    if (!manager) return nullptr;
    for (const auto& e : manager->gameEvents)
      if (e && &e->Type() == &type) return e.Get();
    return nullptr;
  }

  void Awake() override {
    instance_ = static_cast<T*>(this);
    gameEvents.clear();
    GatherEvents(gameEvents);
    std::erase_if(gameEvents, [](const engine::Ref<GameEventBase>& e) { return !e; });
    std::stable_sort(gameEvents.begin(), gameEvents.end(),
                     [](const engine::Ref<GameEventBase>& a, const engine::Ref<GameEventBase>& b) {
                       return a->InitOrder() < b->InitOrder();
                     });
    // A copy: an event's initialisation must not disturb the walk.
    const auto events = gameEvents;
    for (const auto& e : events)
      if (e) e->OnAwake();
  }

  void OnDestroy() override {
    for (const auto& e : gameEvents)
      if (e) e->Clear();
    // A newer manager that already took over keeps its place.
    if (instance_ == static_cast<T*>(this)) instance_ = nullptr;
  }

  const std::vector<engine::Ref<GameEventBase>>& GameEvents() const { return gameEvents; }

 protected:
  /// Appends the manager's event fields in declaration order (empty ones are dropped).
  virtual void GatherEvents(std::vector<engine::Ref<GameEventBase>>& out) = 0;

 private:
  static inline engine::Ref<T> instance_;
  std::vector<engine::Ref<GameEventBase>> gameEvents;
};

class GameStartEvent;

class GameEventsManager : public EventsManagerBase<GameEventsManager> {
  BH_OBJECT(GameEventsManager, EventsManagerBase<GameEventsManager>)

  /// Designer input: raised when the player taps to start.
  engine::Ref<GameStartEvent> gameStartEvent;

 protected:
  void GatherEvents(std::vector<engine::Ref<GameEventBase>>& out) override;
};
