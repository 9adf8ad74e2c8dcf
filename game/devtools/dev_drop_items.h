#pragma once
// DevDropItems: a developer component for test scenes. A key (G by default) drops a burst of
// `dropCount` items of one kind from the catalogue near the player's vehicle: each is made
// with ResourceItem::Create and thrown away from the vehicle by physics, becomes collectable
// after its pickup delay, and flies into the vehicle's pile when the vehicle drives through.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/input/key.h"
#include "engine/math/math.h"
#include "game/items/resource_item_name_fwd.h"

class ResourceItemsList;

class DevDropItems : public engine::Component {
  BH_OBJECT(DevDropItems, engine::Component)

  // Designer inputs.
  /// The catalogue the items' template comes from.
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// The kind dropped.
  ResourceItemNameEnum resourceKind{};
  /// Items per burst.
  int32_t dropCount = 6;
  /// Where the burst starts, in the vehicle's own axes from its origin (units).
  engine::Vector3 dropOffset{0, 1, 4};
  /// The key that drops one burst.
  engine::Key key = engine::Key::G;

  /// Drops one burst. A missing catalogue, template or player is logged; nothing is made then.
  void DropItems();

  void Update() override;
};
