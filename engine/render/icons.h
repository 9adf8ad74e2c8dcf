#pragma once
// Procedural icons for the five resource kinds, drawn with anti-aliased shapes and a soft
// dark outline on a transparent background.
#include <array>
#include <string_view>

#include "engine/render/image.h"

namespace engine {

/// The resource names that have an icon.
inline constexpr std::array<std::string_view, 5> kResourceIconNames{"brick", "stone", "log",
                                                                    "woodPlank", "cash"};

/// size × size RGBA icon for a resource name (exact, case-sensitive): "brick" (terracotta
/// bricks), "stone" (grey pebbles), "log" (brown log), "woodPlank" (pale planks), "cash"
/// (green bundle). Logs "render: ..." and returns an empty image for any other name.
/// size must be at least 8.
PixelImage MakeResourceIcon(std::string_view name, int size);

}  // namespace engine
