#pragma once
// DevToolsGate: brings a scene's developer tools into play only in developer mode (--dev).
// The tool objects are saved inactive in the scene; at creation the gate activates them when
// DeveloperMode::Enabled(), and leaves them inactive (never awoken, costing nothing) otherwise.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class DevToolsGate : public engine::Component {
  BH_OBJECT(DevToolsGate, engine::Component)

  /// The developer tool objects, inactive in the scene file.
  std::vector<engine::Ref<engine::GameObject>> tools;

  void Awake() override;
};
