#pragma once
// SimpleCanvasActivation: a minimal open and close switch for a panel over a trigger volume.
// Plays "OrderCanvas_idleHide" at creation, "OrderCanvas_open" when a collider enters the
// object's volume and "OrderCanvas_close" when one leaves.
#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"

class SimpleCanvasActivation : public engine::Component {
  BH_OBJECT(SimpleCanvasActivation, engine::Component)

  engine::Ref<engine::Animation> anim;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void PlayClip(const char* clip);
};
