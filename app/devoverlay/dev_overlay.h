#pragma once
// The developer overlay (brickhaul --dev): Dear ImGui panels drawn through the renderer's 2D
// overlay after the game's own UI. It shows the scene tree; the selected object's components
// with their reflected fields, edited in place, and their operations as buttons; the save
// store's values; a frame-time graph; and the time scale. Nothing in the game knows about it,
// and without --dev it is not installed at all.
//
//   UiOverlay pass = MakeUiOverlay(world, root);
//   if (options.dev) pass = WithDevOverlay(world, std::move(pass));
#include "app/ui_overlay.h"

namespace engine {
class World;
}

/// The overlay pass `inner` followed by the developer overlay for `world`.
UiOverlay WithDevOverlay(engine::World& world, UiOverlay inner);
