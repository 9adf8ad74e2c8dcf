#pragma once
// State: one state of a StateMachine<T>. A state is a component of its own, as a rule on the
// machine's object; the machine does not own it. A state may be entered any number of times;
// its one-time initialisation (OnInit) runs only right before the first entry.
#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace Korvale::FSM {

class State : public engine::Component {
  BH_OBJECT(State, engine::Component)

  /// Called by the machine on entry: OnInit on the first entry only, then OnEnter.
  void _OnEnter();
  /// Called by the machine once per frame while this is its current state.
  void _OnUpdate();
  /// Called by the machine when it leaves this state.
  void _OnExit();

  /// True once OnInit has run.
  bool inited() const { return m_inited; }
  /// True once the per-frame step has shown that this state has none (OnUpdate not overridden).
  bool idle() const { return m_idle; }

 protected:
  State() = default;  // abstract: only subclasses are made

  virtual void OnInit() {}
  virtual void OnEnter() {}
  /// Per-frame work. Overrides do not call this base version: it marks the state as idle.
  virtual void OnUpdate() { m_idle = true; }
  virtual void OnExit() {}

 private:
  bool m_inited = false;
  bool m_idle = false;
};

}  // namespace Korvale::FSM
