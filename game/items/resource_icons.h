#pragma once
// Procedural icons for the five resource kinds, drawn with anti-aliased shapes and a soft dark
// outline on a transparent background. Each is registered with the UI as the sprite
// "icon_<name>" (the name a ResourceItem's `resourceIcon` holds), so Images show them by name.
#include <array>
#include <string_view>

#include "engine/render/image.h"

/// The resource names that have an icon.
inline constexpr std::array<std::string_view, 5> kResourceIconNames{"brick", "stone", "log",
                                                                    "woodPlank", "cash"};

/// size × size RGBA icon for a resource name (exact, case-sensitive): "brick" (terracotta
/// bricks), "stone" (grey pebbles), "log" (brown log), "woodPlank" (pale planks), "cash"
/// (green bundle). Logs "items: ..." and returns an empty image for any other name.
/// size must be at least 8.
engine::PixelImage MakeResourceIcon(std::string_view name, int size);
