#pragma once
// Game events: shared data assets through which components that do not know each other signal
// moments of the game. An event keeps its listeners and records that it was raised; a run-once
// event fires only the first time it is raised until it is cleared (the events manager clears
// every event when its scene ends, so a run-once event fires once per loaded scene).
//
//   GameEventBase     InitOrder, run-once rule, activation flag
//   GameEvent<>       listeners without arguments, Raise()
//   GameEvent<T>      listeners taking a T, Raise(T)
//   SimpleGameEvent   static access to the live asset of a concrete class (game_event_simple.h)
//
// Main thread only; listeners run synchronously inside Raise.
#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"

class GameEventBase : public engine::Asset {
  BH_OBJECT(GameEventBase, engine::Asset)

  /// Initialisation order among the manager's events, lower first; 0 unless overridden.
  virtual int InitOrder() const { return initOrder_; }
  /// True when at least one listener is registered.
  virtual bool hasListener() const = 0;
  /// Resets the activation flag (and, in the derived events, drops every listener).
  virtual void Clear() { isActive = false; }
  /// Called once by the manager that gathered the event; does nothing here.
  virtual void OnAwake() {}

  /// Resets the activation flag only; listeners stay.
  void ResetActivation() { isActive = false; }
  /// The event has been raised since it was last cleared.
  bool IsRaised() const { return isActive; }

 protected:
  /// A run-once event ignores every raise while it is raised.
  virtual bool runOnce() const = 0;
  /// False for a run-once event that is already raised; otherwise marks it raised and answers
  /// true.
  bool CanRaise() {
    if (runOnce() && isActive) return false;
    isActive = true;
    return true;
  }

  bool isActive = false;

 private:
  int initOrder_ = 0;
};

template <class T = void>
class GameEvent;

/// An event whose listeners take no argument.
template <>
class GameEvent<void> : public GameEventBase {
  BH_OBJECT(GameEvent, GameEventBase)

  engine::Event<> listener;

  /// Calls every listener in registration order, when the run-once rule allows.
  virtual void Raise() {
    if (CanRaise()) listener.Invoke();
  }
  /// Adds one registration; the same callback added twice runs twice.
  void RegisterListener(engine::Delegate<> action) { listener.Add(std::move(action)); }
  /// Removes one registration equal to `action`, if any.
  void UnRegisterListener(const engine::Delegate<>& action) { listener.Remove(action); }

  bool hasListener() const override { return listener.HasListeners(); }
  void Clear() override {
    GameEventBase::Clear();
    listener.Clear();
  }
};

/// An event whose listeners take a T. No concrete event of the game uses it yet.
template <class T>
class GameEvent : public GameEventBase {
 public:
  using Super = GameEventBase;

  engine::Event<T> listener;

  virtual void Raise(T obj) {
    if (CanRaise()) listener.Invoke(obj);
  }
  void RegisterListener(engine::Delegate<T> action) { listener.Add(std::move(action)); }
  void UnRegisterListener(const engine::Delegate<T>& action) { listener.Remove(action); }

  bool hasListener() const override { return listener.HasListeners(); }
  void Clear() override {
    GameEventBase::Clear();
    listener.Clear();
  }
};
