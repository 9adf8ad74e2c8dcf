/*
 * Makes live items from a template and registers the item's fields by name. A copy is placed first
 * and then given its starting state, so that state begins with the item already at its launch
 * position.
 */
#include "game/items/resource_item.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/items/resource_kind.h"

ResourceItem* ResourceItem::Create(engine::Transform* parent,
                                   const engine::Vector3& startPos) const {
  ResourceItem* copy = gameObject().world().Instantiate(*this, parent);
  if (!copy) {
    engine::log::Error("items: {0}: the item could not be copied", Name());
    return nullptr;
  }
  copy->transform().SetPosition(startPos);
  // The state is read from the copy, not from this template, so later changes to it concern the
  // new piece alone.
  copy->SetInitialState(copy->resourceStat_Drop);
  return copy;
}

BH_REFLECT(ResourceItem) {
  // The drop state, body and pickup collider are registered as required; Create depends on the
  // first, since every copy starts in it.
  return engine::TypeBuilder<ResourceItem>("ResourceItem")
      .Field<&ResourceItem::resourceName>("resourceName")
      .Field<&ResourceItem::resourceIcon>("resourceIcon")
      .Field<&ResourceItem::resourceStat_Collect>("resourceStat_Collect")
      .Required<&ResourceItem::resourceStat_Drop>("resourceStat_Drop")
      .Field<&ResourceItem::resourceStat_Unload>("resourceStat_Unload")
      .Field<&ResourceItem::splashObjectMovemenet>("splashObjectMovemenet")
      .Field<&ResourceItem::splashObjectHelper>("splashObjectHelper")
      .Required<&ResourceItem::objectRigidBody>("objectRigidBody")
      .Required<&ResourceItem::resourceCollider>("resourceCollider")
      .Field<&ResourceItem::kind>("kind")
      .Build();
}
