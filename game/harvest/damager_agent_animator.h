#pragma once
// DamagerAgentAnimator: the agent's animation hook. OnDamageEvent, when raised, runs one
// damage step of the agent with the given factor (the agent subscribes at wake); nothing in
// the game raises it today. SetDamagingState is the place for a "working" pose; it does
// nothing yet.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"

class DamagerAgentAnimator : public engine::Component {
  BH_OBJECT(DamagerAgentAnimator, engine::Component)

  engine::Event<float> OnDamageEvent;

  void SetDamagingState(bool stateActivation);
};
