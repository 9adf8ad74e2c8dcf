#pragma once
// Procedural resource icons, drawn with anti-aliased shapes and a soft dark outline on a
// transparent background. A kind's icon is a recipe in its ResourceKind: a shape and its
// colours. The catalogue registers each template's `resourceIcon` sprite ("icon_<name>") with
// its recipe when it loads, so Images show them by name.
//
// Shapes and their colours, in order (the first is the kind's own colour; shades left out are
// derived from it):
//   bricks   three bricks: fill, top light, outline
//   pebbles  two stones: fill, back stone, highlight, outline
//   log      a log: bark, bark lines, end grain, ring, outline
//   planks   two planks: fill, grain, outline
//   notes    a cash bundle: note, back note, band, emblem, outline
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/image.h"

/// The shapes' names, in the order above.
std::span<const std::string_view> ResourceIconShapes();

/// How many colours `shape` takes; 0 for a name that is no shape.
int ResourceIconColorCount(std::string_view shape);

/// The shape's full palette: `colors` (at least one, at most the shape's count) with the
/// missing shades derived from the first. Empty for an unknown shape or no colours.
std::vector<engine::Color> ResourceIconPalette(std::string_view shape,
                                               std::span<const engine::Color> colors);

/// size × size RGBA icon of `shape` in `colors` (as ResourceIconPalette takes them). Logs
/// "items: no icon shape '<shape>'" and returns an empty image for an unknown shape or no
/// colours. size must be at least 8.
engine::PixelImage MakeResourceIcon(std::string_view shape, std::span<const engine::Color> colors,
                                    int size);
