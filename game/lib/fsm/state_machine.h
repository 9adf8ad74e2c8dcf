#pragma once
// StateMachine<T>: a component that holds one current state (a component deriving from State),
// forwards the per-frame step to it and switches states with an exit/enter handshake. The
// machine does not own its states; they live and die with their objects.
//
// Lifecycle:
//   Awake   CurrentState = initialState; nothing is entered.
//   Start   initialState (its value at that moment, not CurrentState) is entered. So a creator
//           that instantiates a machine and calls SetInitialState(s) at once gets s entered
//           before the first frame, and a ChangeState made before the first frame is followed
//           by the entry of initialState at Start.
//   Update  CurrentState's _OnUpdate. A state that has no per-frame work (does not override
//           OnUpdate) is called once and then skipped until the state changes, so an item
//           resting in such a state costs its machine one test a frame.
// Calls on a state that is none or destroyed are skipped.
//
// The machine's own table declares "initialState"; a concrete machine inherits it with its
// base and declares only its own fields:
//
//   class ResourceItem : public Korvale::FSM::StateMachine<ResourceStat> {
//     BH_OBJECT(ResourceItem, Korvale::FSM::StateMachine<ResourceStat>)
//     ...
//   };
//   BH_REFLECT(ResourceItem) {
//     return engine::TypeBuilder<ResourceItem>("ResourceItem")
//         .Field<&ResourceItem::resourceName>("resourceName")
//         .Build();
//   }
//
// A subclass overriding Awake, Start or Update must call the machine's version.
#include <string>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "game/lib/fsm/state.h"

namespace Korvale::FSM {

template <class T>
class StateMachine : public engine::Component {
 public:
  // The reflection hooks that BH_OBJECT declares, by hand for a class template.
  using Super = engine::Component;
  /// Built on first use and registered as "StateMachine<" + T's type name + ">".
  static const engine::TypeInfo& StaticType();
  const engine::TypeInfo& Type() const override { return StaticType(); }

  /// Designer input: the state entered before the object's first frame. May be replaced at run
  /// time (SetInitialState) until then.
  engine::Ref<T> initialState;
  /// Raised after every state change.
  engine::Event<> StateChangedEvent;

  /// The state that receives the per-frame step; none until Awake or a change.
  const engine::Ref<T>& CurrentState() const { return _currentState; }

  /// Sets initialState and CurrentState to `state`. Nothing is entered or exited.
  void SetInitialState(engine::Ref<T> state) {
    initialState = state;
    _currentState = state;
    SetFrameIdle(false);
  }

  /// Exits the current state (when live), makes `newState` current, enters it, then raises
  /// StateChangedEvent. Changing to the current state exits and enters it again. `newState`
  /// must be live; otherwise an error is logged and nothing changes.
  virtual void ChangeState(engine::Ref<T> newState) {
    if (!newState) {
      engine::log::Error("fsm: {0}: ChangeState needs a live state; the state is unchanged",
                         Name());
      return;
    }
    if (T* current = _currentState.Get()) current->_OnExit();
    _currentState = newState;
    SetFrameIdle(false);
    if (T* next = newState.Get()) next->_OnEnter();  // re-read: the exit step may destroy it
    if (StateChangedEvent.HasListeners()) StateChangedEvent.Invoke();
  }

  void Awake() override {
    _currentState = initialState;
    SetFrameIdle(false);
  }

  void Start() override {
    if (T* state = initialState.Get()) state->_OnEnter();
  }

  void Update() override {
    T* state = _currentState.Get();
    if (!state) return;
    state->_OnUpdate();
    // An idle state needs no calls: the machine leaves the frame lists' work until a change.
    if (state->idle() && _currentState.Get() == state) SetFrameIdle(true);
  }

 private:
  engine::Ref<T> _currentState;
};

template <class T>
const engine::TypeInfo& StateMachine<T>::StaticType() {
  static_assert(std::is_base_of_v<State, T>, "a machine's states derive from State");
  static const engine::TypeInfo info =
      engine::TypeBuilder<StateMachine>("StateMachine<" + T::StaticType().name + ">")
          .template Field<&StateMachine::initialState>("initialState")
          .Build();
  static const bool registered = (engine::types::Register(info), true);
  (void)registered;
  return info;
}

}  // namespace Korvale::FSM
