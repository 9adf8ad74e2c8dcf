#pragma once
// TriggerHelper: sits on a trigger volume's object and passes the engine's enter and leave
// reports on to whoever listens, each with the other collider. It filters nothing: every
// report its object receives is forwarded (also those of a solid collider on the same object
// entering another trigger). With no listeners it does nothing.
//
// The collider pointer is valid only during the call; keep a Ref to hold on to it.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"

class TriggerHelper : public engine::Component {
  BH_OBJECT(TriggerHelper, engine::Component)

  /// A collider entered the volume (raised after the physics step).
  engine::Event<engine::Collider*> EnterTriggerEvent;
  /// A collider left the volume; not raised for colliders that were switched off or destroyed.
  engine::Event<engine::Collider*> ExitTriggerEvent;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};
