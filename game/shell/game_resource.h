#pragma once
// Game resources: typed values kept in shared data assets, loaded from the key-value store when
// a GameResourceManager initialises them, written back at every change, announced to listeners.
//
//   GameResource<>             the untyped base the manager gathers and sorts (InitOrder)
//   GameResource<T>            value, listeners, load and save
//   SimpleGameResource<T1, T>  static access to the live asset of class T1 (game_resource_simple.h)
//
// A new value type T needs its own reflection table for GameResource<T> (see game_resource.cpp).
// Main thread only; listeners run synchronously inside the write.
#include <string>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"

template <class T = void>
class GameResource;

/// The untyped base: what the manager needs to order, initialise and clean up a resource.
template <>
class GameResource<void> : public engine::Asset {
  BH_OBJECT(GameResource, engine::Asset)

  /// Initialisation order among the manager's resources, lower first; 0 unless overridden.
  virtual int InitOrder() const { return initOrder_; }
  /// Drops every listener (the manager calls this when its scene ends).
  virtual void ClearEvents() = 0;
  /// Loads the value from the store, without notifying anybody and without writing back.
  virtual void OnAwake() = 0;

 protected:
  /// The store key of the value.
  virtual std::string PrefsKey() const = 0;

 private:
  int initOrder_ = 0;
};

template <class T>
class GameResource : public GameResource<> {
  BH_OBJECT(GameResource, GameResource<>)

  /// Designer input: the value used when the store has no entry.
  T defaultValue{};
  /// Called with the new value after every write; empty at first.
  engine::Event<T> listener;

  /// The current value.
  virtual T value() const { return _value; }
  /// Writes a value: keeps the previous one, sets the new one, saves it, calls OnValueChanged,
  /// then every listener. All steps run also when the value does not change.
  virtual void value(T newValue) {
    T previous = _value;
    _value = newValue;
    SaveValue();
    OnValueChanged(previous, _value);
    listener.Invoke(_value);
  }

  /// Adds one registration; the same callback added twice is called twice.
  void RegisterListener(engine::Delegate<T> action) { listener.Add(std::move(action)); }
  /// Removes one registration equal to `action`, if any.
  void UnRegisterListener(const engine::Delegate<T>& action) { listener.Remove(action); }

  void ClearEvents() override { listener.Clear(); }
  void OnAwake() override { _value = LoadValue(); }

 protected:
  /// The stored value under PrefsKey, or `defaultValue` when the store has none.
  virtual T LoadValue() = 0;
  /// Stores the current value under PrefsKey.
  virtual void SaveValue() = 0;
  virtual void OnValueChanged(T /*previousVal*/, T /*newVal*/) {}

 private:
  T _value{};
};

template <>
const engine::TypeInfo& GameResource<int>::StaticType();
