/*
 * Keeps one process-wide developer flag, off until set, and activates a scene's listed tools if it
 * is on when their gate awakes.
 */
#include "game/devtools/dev_tools_gate.h"

#include "engine/core/world.h"
#include "game/devtools/developer_mode.h"

namespace {
bool developerMode = false;
}

bool DeveloperMode::Enabled() {
  return developerMode;
}

void DeveloperMode::SetEnabled(bool enabled) {
  developerMode = enabled;
}

BH_REFLECT(DevToolsGate) {
  return engine::TypeBuilder<DevToolsGate>("DevToolsGate")
      .Field<&DevToolsGate::tools>("tools")
      .Build();
}

void DevToolsGate::Awake() {
  // The flag is read only here, so SetEnabled must run before the gate awakes to affect it.
  if (!DeveloperMode::Enabled()) return;
  for (const engine::Ref<engine::GameObject>& tool : tools)
    if (engine::GameObject* object = tool.Get()) object->SetActive(true);
}
