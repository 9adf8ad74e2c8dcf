/*
 * Fills every usable point of a placement with a still copy of a catalogue item when the scene
 * starts. The work is one pass over the points, and it writes into the placement's own list.
 */
#include "game/devtools/anchor_demo.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/items/resource_items_list.h"
#include "game/stacking/resource_stack_placement.h"

BH_REFLECT(DemoAnchorFill) {
  return engine::TypeBuilder<DemoAnchorFill>("DemoAnchorFill")
      .Field<&DemoAnchorFill::placement>("placement")
      .Field<&DemoAnchorFill::resourceItemsList>("resourceItemsList")
      .Build();
}

void DemoAnchorFill::Start() {
  ResourceStack_Placement* box = placement.Get();
  const ResourceItemsList* catalogue = resourceItemsList.Get();
  if (!box || !catalogue || catalogue->AllResourceItems().empty()) {
    engine::log::Error(
        "devtools: DemoAnchorFill on '{0}': placement and a non-empty catalogue must be set",
        gameObject().Name());
    return;
  }
  const auto& templates = catalogue->AllResourceItems();
  for (size_t i = 0; i < box->pointInfoList.size(); ++i) {
    // Taken by reference, so the item recorded below lands in the placement's list and not in a
    // local copy.
    StackPointClass& point = box->pointInfoList[i];
    // Templates repeat when there are more points than templates: with 2 templates, points 0 to 4
    // get 0, 1, 0, 1, 0. An empty template leaves its points unfilled.
    const ResourceItem* original = templates[i % templates.size()].Get();
    if (!original || !point.transform) continue;
    // A plain copy, not Create(): the item sits still at its anchor instead of dropping.
    ResourceItem* item = world().Instantiate(*original, point.transform.Get());
    item->transform().SetLocalPosition({0, 0, 0});
    point.resourceItem = item;
  }
}
