/*
 * Moves cash from a pile to whatever carries a StackTransform into the trigger. Entry starts a
 * task that takes one item at a time, aims it at the target and binds a listener to the end of its
 * flight; exit stops the task. Counting, the player effect and destruction happen in that
 * listener, so an item is credited on arrival and not when it leaves the pile.
 */
#include "game/stations/cash_collect.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "game/items/resource_item.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/stations/station_checks.h"
#include "game/vehicle/player_manager.h"

using Korvale::Stacking::StackTransform;

BH_REFLECT(CashCollect) {
  return engine::TypeBuilder<CashCollect>("CashCollect")
      .Required<&CashCollect::triggerHelper>("triggerHelper")
      .Required<&CashCollect::stackPlace>("stackPlace")
      .Field<&CashCollect::collectResourceCurve>("collectResourceCurve")
      .Required<&CashCollect::resourceItem>("resourceItem")
      .Field<&CashCollect::resourceInventory>("resourceInventory")
      .Build();
}

// Captures only `this`, so the callable sits inside the delegate: binding it per item
// allocates nothing.
engine::Delegate<ResourceItem*> CashCollect::ReachDestinationListener() {
  return engine::Delegate<ResourceItem*>::Owned(
      this, [this](ResourceItem* item) { OnResourceReachDestination(item); });
}

void CashCollect::Awake() {
  if (!resourceInventory) {
    engine::log::Warning("ERROR: resourceInventory is NULL");
    resourceInventory = world().FindObjectOfType<ResourceInventory>();
  }
  bool ok = stations::Require(*this, "triggerHelper", triggerHelper);
  // The check stands before `&& ok` so that it runs even after an earlier failure, and one pass
  // reports every missing field.
  ok = stations::Require(*this, "stackPlace", stackPlace) && ok;
  ok = stations::RequireKind(*this, "resourceItem", resourceItem.Get()) && ok;
  if (!resourceInventory) {
    stations::ReportNotSet(*this, "resourceInventory");  // and no inventory in the scene either
    ok = false;
  }
  configured_ = ok;
}

void CashCollect::Start() {
  // A point with missing fields never subscribes, so the trigger helper cannot start a collection
  // on it.
  if (!configured_) return;
  triggerHelper->EnterTriggerEvent.Add(this, &CashCollect::EnterTrigger);
  triggerHelper->ExitTriggerEvent.Add(this, &CashCollect::ExitTrigger);
}

void CashCollect::EnterTrigger(engine::Collider* other) {
  StackTransform* target = other ? other->gameObject().GetComponent<StackTransform>() : nullptr;
  if (!target || !configured_) return;
  collectCashTask = StartTask(DeployResources(target), "DeployResources");
}

// Stops further takes only. Items already in flight keep the end listener bound to them.
void CashCollect::ExitTrigger(engine::Collider* /*other*/) {
  if (!collectCashTask) return;
  StopTask(collectCashTask);
  collectCashTask = {};
}

// The target is held as a Ref, and the pile is resolved again on each pass, because either may be
// destroyed while the task waits.
engine::Task CashCollect::DeployResources(engine::Ref<StackTransform> target) {
  float elapsed = 0;
  for (;;) {
    StackPlace* pile = stackPlace.Get();
    if (!pile || !pile->HasAnyItem() || !target) co_return;
    // Null when the pile holds only other kinds, which HasAnyItem does not rule out.
    ResourceItem* item = pile->GetFromStack(resourceItem.Get());
    if (!item) co_return;
    if (ResourceStat_Collect* collect = item->resourceStat_Collect.Get()) {
      // Taking the item from the pile cleared its slot, so it needs this new destination before it
      // switches to the collecting state.
      collect->SetStackable(target);
      item->ChangeState(item->resourceStat_Collect);
      collect->AddToEndEvent(ReachDestinationListener());
    }
    // The curve is read at the sum of the earlier waits. If it gives 0.5 at 0 and 0.25 at 0.5, the
    // first two waits are 0.5 and 0.25 seconds and the third is read at 0.75.
    const float wait = collectResourceCurve.Evaluate(elapsed);
    elapsed += wait;
    co_await engine::WaitForSeconds(wait);
  }
}

// Destruction comes last because the inventory still needs the item. A missing inventory or player
// skips its own step, and the item is destroyed all the same.
void CashCollect::OnResourceReachDestination(ResourceItem* item) {
  if (!item) return;
  if (ResourceInventory* inventory = resourceInventory.Get()) inventory->Add(item, 1);
  if (PlayerManager* player = PlayerManager::instance.Get()) player->AddCash();
  world().Destroy(&item->gameObject());
}
