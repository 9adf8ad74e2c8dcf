#pragma once
// ResourceKind: what the game knows of one resource kind besides its name, a data asset per
// kind (assets/data/kinds/<name>.json) that the kind's item template names in
// `ResourceItem.kind`. The catalogue (ResourceItemsList) checks it and registers its icon.
//
//   {"asset": "ResourceKind", "name": "brick", "fields": {
//     "iconShape": "bricks",
//     "iconColors": [[0.80, 0.38, 0.25], [0.91, 0.53, 0.38], [0.45, 0.18, 0.12]],
//     "harvestToSell": true}}
//
// A kind that reuses a shape in its own colour gives only the first colour; the shape derives
// its other shades from it (resource_icons.h lists the shapes and their colours).
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class ResourceKind : public engine::Asset {
  BH_OBJECT(ResourceKind, engine::Asset)

  /// The icon's drawing, one of ResourceIconShapes() ("bricks", "pebbles", …).
  std::string iconShape;
  /// The icon's colours in the shape's order, the kind's own colour first; shades left out are
  /// derived from the first.
  std::vector<engine::Color> iconColors;
  /// Worth harvesting only to sell at the market for cash (the autopilot's choice of what to
  /// sell when an order needs cash); the market itself buys every kind.
  bool harvestToSell = false;
};
