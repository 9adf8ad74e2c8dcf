/*
 * Passes the machine's calls on to the state's virtual hooks.
 */
#include "game/lib/fsm/state.h"

namespace Korvale::FSM {

void State::_OnEnter() {
  if (!m_inited) {
    // Set before the call, so an entry made from inside OnInit does not run it again.
    m_inited = true;
    OnInit();
  }
  OnEnter();
}

void State::_OnUpdate() {
  OnUpdate();
}

void State::_OnExit() {
  OnExit();
}

BH_REFLECT(State) {
  return engine::TypeBuilder<State>("State").Build();
}

}  // namespace Korvale::FSM
