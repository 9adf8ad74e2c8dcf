/*
 * Turns a key press into a burst of copies of one template. Template and player are looked up
 * again on each press and checked before the first copy, so a failed lookup drops nothing. All
 * copies start at one point and get their own random rotation.
 */
#include "game/devtools/dev_drop_items.h"

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_items_list.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(DevDropItems) {
  return engine::TypeBuilder<DevDropItems>("DevDropItems")
      .Required<&DevDropItems::resourceItemsList>("resourceItemsList")
      .Field<&DevDropItems::resourceKind>("resourceKind")
      .Field<&DevDropItems::dropCount>("dropCount")
      .Field<&DevDropItems::dropOffset>("dropOffset")
      .Field<&DevDropItems::key>("key")
      .Operation("DropItems", &DevDropItems::DropItems)
      .Build();
}

void DevDropItems::Update() {
  if (engine::Input::GetKeyDown(key)) DropItems();
}

void DevDropItems::DropItems() {
  const ResourceItemsList* catalogue = resourceItemsList.Get();
  if (!catalogue) return;
  const ResourceItem* original = catalogue->GetItemTemplate(resourceKind);
  if (!original) return;  // the catalogue logged it
  const PlayerManager* player = PlayerManager::instance.Get();
  if (!player) {
    engine::log::Error("devtools: DevDropItems on '{0}': no PlayerManager.instance to drop near",
                       gameObject().Name());
    return;
  }
  const engine::Transform& vehicle = player->transform();
  // The offset turns with the vehicle: for an unrotated vehicle at (10, 0, 0), the default (0, 1,
  // 4) gives (10, 1, 4).
  const engine::Vector3 start = vehicle.position() + vehicle.TransformDirection(dropOffset);
  for (int32_t i = 0; i < dropCount; ++i) {
    ResourceItem* item = original->Create(nullptr, start);
    // A failed copy ends the burst; items already made stay.
    if (!item) return;
    if (ResourceStat_Drop* drop = item->resourceStat_Drop.Get()) {
      drop->isDropAgainstPlayer = true;
      drop->RandomRotation();
    }
  }
}
