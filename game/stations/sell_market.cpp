/*
 * Turns items from the visiting pile into cash on the market's own pile. The trigger helper's
 * events start and stop a task that sends items off one at a time. The end of a flight calls back
 * into OnResourceReachDestination, which destroys the item and makes its cash, so the payment does
 * not come from the task itself. New cash goes through the inlet, and a take from the cash pile
 * flushes what still waits there.
 */
#include "game/stations/sell_market.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/items/resource_item.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/stack_place.h"
#include "game/stations/station_checks.h"

BH_REFLECT(SellMarket) {
  return engine::TypeBuilder<SellMarket>("SellMarket")
      .Field<&SellMarket::collectResourceCurve>("collectResourceCurve")
      .Required<&SellMarket::deployTransform>("deployTransform")
      .Required<&SellMarket::resourceItem_cash>("resourceItem_cash")
      .Required<&SellMarket::cashStackPlace>("cashStackPlace")
      .Required<&SellMarket::cashDropPoint>("cashDropPoint")
      .Required<&SellMarket::inputTriggerHelper>("inputTriggerHelper")
      .Build();
}

// Captures only `this`, so the callable sits inside the delegate: binding it per item
// allocates nothing.
engine::Delegate<ResourceItem*> SellMarket::ReachDestinationListener() {
  return engine::Delegate<ResourceItem*>::Owned(
      this, [this](ResourceItem* item) { OnResourceReachDestination(item); });
}

void SellMarket::Awake() {
  bool ok = stations::Require(*this, "deployTransform", deployTransform);
  // Each check stands to the left of `&& ok`, so it runs even after an earlier one failed and
  // RequireKind can still log its line.
  ok = stations::RequireKind(*this, "resourceItem_cash", resourceItem_cash.Get()) && ok;
  ok = stations::Require(*this, "cashStackPlace", cashStackPlace) && ok;
  ok = stations::Require(*this, "cashDropPoint", cashDropPoint) && ok;
  ok = stations::Require(*this, "inputTriggerHelper", inputTriggerHelper) && ok;
  configured_ = ok;
  if (!configured_) return;
  // Reached only with the references set, since the helper and the cash pile are dereferenced
  // here.
  inputTriggerHelper->EnterTriggerEvent.Add(this, &SellMarket::EnterTrigger);
  inputTriggerHelper->ExitTriggerEvent.Add(this, &SellMarket::ExitTrigger);
  cashStackPlace->OnGetResourceEvent.Add(this, &SellMarket::OnCashTaken);
}

void SellMarket::EnterTrigger(engine::Collider* other) {
  StackPlace* source = other ? other->gameObject().GetComponent<StackPlace>() : nullptr;
  if (!source || !configured_) return;
  deployResourcesTask = StartTask(DeployResources(source), "DeployResources");
}

void SellMarket::ExitTrigger(engine::Collider* /*other*/) {
  if (!deployResourcesTask) return;
  StopTask(deployResourcesTask);
  deployResourcesTask = {};
}

engine::Task SellMarket::DeployResources(engine::Ref<StackPlace> source) {
  float elapsed = 0;
  for (;;) {
    StackPlace* vehicle = source.Get();
    const StackPlace* cash = cashStackPlace.Get();
    // With 11 free cells another item is sold; with 10 the task ends. It does not resume when cash
    // is taken later: selling starts again with the next entry.
    if (!vehicle || !cash || !vehicle->HasAnyItem() || cash->RemainSpace() <= kCashPileMargin)
      co_return;
    if (stations::IsScreenTouch()) {
      co_await engine::NextFrame();
      continue;
    }
    ResourceItem* item = vehicle->GetLastItem();
    if (ResourceStat_Collect* collect = item->resourceStat_Collect.Get()) {
      collect->SetStackable(deployTransform);
      item->ChangeState(item->resourceStat_Collect);
      collect->AddToEndEvent(ReachDestinationListener());
    }
    // The sum of waits is the curve's time: after waits of 0.5 and 0.3 the next one is the curve's
    // value at 0.8.
    const float wait = collectResourceCurve.Evaluate(elapsed);
    elapsed += wait;
    co_await engine::WaitForSeconds(wait);
  }
}

void SellMarket::OnResourceReachDestination(ResourceItem* resourceItem) {
  // A null item skips only the destruction; its cash is still made.
  if (resourceItem) world().Destroy(&resourceItem->gameObject());
  const ResourceItem* original = resourceItem_cash.Get();
  StackPlace* cash = cashStackPlace.Get();
  if (!original || !cash) return;
  if (ResourceItem* made = world().Instantiate(*original, cashDropPoint.Get()))
    cashInlet_.Deliver(*cash, *made);
}

void SellMarket::OnCashTaken(ResourceItem* /*resourceItem*/) {
  if (StackPlace* cash = cashStackPlace.Get()) cashInlet_.Flush(*cash);
}
