#pragma once
// Developer mode: whether the developer tools of a scene are in play. Off unless the app is
// started with --dev; test scenes place their tools directly and need no switch. A DevToolsGate
// in a scene activates its (inactive) tool objects when the mode is on.
namespace DeveloperMode {

bool Enabled();
void SetEnabled(bool enabled);

}  // namespace DeveloperMode
