/*
 * Puts a copy of a template item on a pile at a key press and snaps it into the slot the pile gave
 * it. The order matters: the pile must accept the item before its target slot is read.
 */
#include "game/devtools/dev_add_test_item.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/items/resource_item.h"
#include "game/lib/stacking/stackable.h"
#include "game/stacking/stack_place.h"

BH_REFLECT(DevAddTestItem) {
  return engine::TypeBuilder<DevAddTestItem>("DevAddTestItem")
      .Required<&DevAddTestItem::stackPlace>("stackPlace")
      .Required<&DevAddTestItem::testItem>("testItem")
      .Field<&DevAddTestItem::key>("key")
      .Operation("AddTestItem", &DevAddTestItem::AddTestItem)
      .Build();
}

void DevAddTestItem::Update() {
  if (engine::Input::GetKeyDown(key)) AddTestItem();
}

void DevAddTestItem::AddTestItem() {
  StackPlace* pile = stackPlace.Get();
  const ResourceItem* original = testItem.Get();
  if (!pile || !original) return;
  // Tested before copying, so a full pile costs no instantiation.
  if (!pile->HasCapacity()) return;

  ResourceItem* item = world().Instantiate(*original);
  if (!pile->AddToStack(item)) {
    // A refused copy belongs to no pile, so it is removed at once instead of being left loose in
    // the scene.
    world().DestroyImmediate(&item->gameObject());
    return;
  }
  // The template must carry a Stackable, which holds the slot.
  const auto* stackable = item->GetComponent<Korvale::Stacking::Stackable>();
  if (Korvale::Stacking::StackTransform* slot = stackable->TargetStackTransform().Get()) {
    engine::Transform& t = item->transform();
    // The false argument gives up the old world pose; the local position and rotation are then
    // reset to match the slot.
    t.SetParent(&slot->transform(), false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
}
