#include "app/autopilot/planner.h"

#include <algorithm>
#include <limits>

#include "app/autopilot/driver.h"
#include "app/autopilot/needs.h"
#include "app/autopilot/scene_view.h"
#include "app/autopilot/screen_taps.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/harvest/damageable.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_info.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_place.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/trigger_helper.h"
#include "game/stacking/stack_place.h"
#include "game/stations/cash_collect.h"
#include "game/stations/factory_manager.h"
#include "game/stations/sell_market.h"
#include "game/vehicle/player_upgrade.h"

using engine::Vector3;

namespace autopilot {

namespace {

// Items lying farther than this from the vehicle are left for later.
constexpr float kPickupReach = 14.0f;
// A wait at a station ends after this long in any case.
constexpr double kLongestPark = 25.0;
// A harvest target that takes no hit for this long, or an item not picked up after this long,
// is left alone for kShunTime seconds.
constexpr double kHarvestGiveUp = 25.0;
constexpr double kPickupGiveUp = 15.0;
constexpr double kShunTime = 60.0;
// A cash pile holding this many is worth a visit before anything else for cash.
constexpr int kCashWorthAVisit = 4;

Vector3 TriggerPoint(const TriggerHelper& trigger) {
  return trigger.transform().position();
}

}  // namespace

bool Planner::Shunned(const engine::Object& object) const {
  const double now = world_.time().time;
  for (const ShunEntry& s : shunned_)
    if (s.id == object.Id() && now < s.until) return true;
  return false;
}

void Planner::Shun(const engine::ObjectId& id) {
  const double now = world_.time().time;
  std::erase_if(shunned_, [now](const ShunEntry& s) { return now >= s.until; });
  shunned_.push_back({id, now + kShunTime});
}

const std::vector<engine::Ref<ResourceItem>>& Planner::Lying() {
  if (!lyingFresh_) {
    lying_.clear();
    for (ResourceItem* item : world_.FindObjectsOfType<ResourceItem>())
      if (IsLying(*item) && !view_.InsideSolid(item->transform().position()))
        lying_.emplace_back(item);
    lyingFresh_ = true;
  }
  return lying_;
}

void Planner::Plan() {
  const double now = world_.time().time;
  lyingFresh_ = false;
  if (taps_.PlanStart(view_, driver_) || taps_.PlanDecor(driver_) || taps_.PlanNext(driver_))
    return;
  const Goal& goal = driver_.goal();
  if (goal.action == Action::Tap) driver_.Stop("");
  // On the way out of a station: go on until out, or the next pass would not start.
  if (goal.action == Action::Leave && now < goal.until) return;
  if (PlanUpgrade()) return;

  // Parked or harvesting: stay until the stay is over.
  if (driver_.Staying(kLongestPark)) return;
  if (goal.action == Action::Park && driver_.arrived()) driver_.EndPark();
  if (goal.action == Action::Harvest && goal.target && IsAlive(*goal.target)) {
    if (driver_.SinceChange() < kHarvestGiveUp) return;
    Shun(goal.target->Id());
    driver_.Stop("");
  }
  // An item that lies out of reach (on a ledge, behind a solid): leave it for a while.
  if (goal.action == Action::Drive && goal.item && now - goal.since > kPickupGiveUp) {
    Shun(goal.item);
    driver_.Stop("");
  }

  // A site whose order is delivered but that has not completed (a save cut short between the
  // two): one more visit completes it.
  for (OrderPlace* place : view_.Places()) {
    OrderManager* m = place->orderManager.Get();
    OrderCompletion* completion = place->orderCompletion.Get();
    if (!m || !completion || completion->isCompleted() || !place->triggerHelper) continue;
    if (!m->CurrentOrderInfo() || !m->CurrentOrderInfo()->isOrderFinished()) continue;
    driver_.Park(TriggerPoint(*place->triggerHelper), 1.2f, "complete " + SiteName(*m));
    return;
  }

  OrderManager* order = ChooseOrder(view_.Orders(), order_.Get());
  order_ = engine::Ref<OrderManager>(order);
  if (!order) {
    // Nothing to build: sell what is carried and collect cash.
    if (!FetchCash()) driver_.Stop("idle");
    return;
  }
  PlanOrder(*order);
}

bool Planner::PlanUpgrade() {
  PlayerUpgrade* upgrade = view_.Upgrade();
  if (!upgrade || !upgrade->CanUpgrade()) return false;  // the last level, or not the cash
  // On the pad the panel opens: press its upgrade button while it can be pressed.
  if (taps_.PlanUpgrade(view_, driver_)) return true;
  const UpgradePanel* panel = view_.UpgradeScreen();
  if (panel && panel->IsActive() && driver_.goal().action == Action::Park &&
      driver_.goal().label == "to the upgrade pad")
    return true;
  UpgradePad* pad = view_.Pad();
  if (!pad) return false;
  driver_.Park(pad->transform().position(), 1.0f, "to the upgrade pad");
  return true;
}

void Planner::PlanOrder(OrderManager& order) {
  const std::string& cashKind = view_.CashKind();
  const OrderNeeds needs =
      NeedsOf(*order.CurrentOrderInfo(), cashKind, [&](const std::string& kind) {
        return kind == cashKind ? static_cast<int>(view_.Cash()) : view_.PileCount(kind);
      });
  const Vector3 placePoint = view_.PlacePoint(order);
  const std::string label = "deliver to " + SiteName(order);
  // A nearly full pile goes to the site first: a tree or rock drops more than one cell takes.
  const int free = view_.PileFree();
  const bool full = free <= 0 || (free < 3 && needs.useful > 0);
  const bool justDelivered =
      driver_.lastParked() == label && world_.time().time - driver_.parkDoneAt() < 2.0;
  if (needs.useful > 0 && !justDelivered && (needs.coveredAll || full || needs.fetchIsCash)) {
    driver_.Park(placePoint, 1.2f, label);
    return;
  }
  if (full) {
    if (DisposeJunk(order)) return;
    if (needs.useful > 0) {
      driver_.Park(placePoint, 1.2f, label);
      return;
    }
  }
  if (!needs.fetch.empty()) {
    const bool planned =
        needs.fetchIsCash ? FetchCash()
                          : FetchRaw(needs.fetch) || FetchProduct(needs.fetch, needs.fetchWanted);
    if (planned) return;
  }
  if (needs.useful > 0) {
    driver_.Park(placePoint, 1.2f, label);
    return;
  }
  driver_.Stop("waiting");
}

bool Planner::FetchRaw(const std::string& kind) {
  if (view_.PileFree() <= 0) return false;
  const Vector3 at = view_.VehiclePosition();
  // Items of the kind lying about first.
  ResourceItem* nearest = nullptr;
  float best = kPickupReach;
  for (ResourceItem* item : Live(Lying())) {
    if (item->ItemName() != kind || !IsLying(*item) || Shunned(*item)) continue;
    const float d = FlatDistance(item->transform().position(), at);
    if (d < best) best = d, nearest = item;
  }
  if (nearest) {
    driver_.Drive(nearest->transform().position(), 0.6f, "pick up " + kind, nearest->Id());
    return true;
  }
  Damageable* target = nullptr;
  best = std::numeric_limits<float>::max();
  for (const SceneView::Harvestable& h : view_.Harvestables()) {
    if (*h.kind != kind || Shunned(*h.damageable)) continue;
    const float d = FlatDistance(h.damageable->transform().position(), at);
    if (d < best) best = d, target = h.damageable;
  }
  if (!target) return false;
  driver_.Harvest(*target);
  return true;
}

bool Planner::FetchAny() {
  if (view_.PileFree() <= 0) return false;
  // The nearest harvest of a kind worth selling (its ResourceKind says), then that kind.
  const Vector3 at = view_.VehiclePosition();
  const std::string* kind = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const SceneView::Harvestable& h : view_.Harvestables()) {
    if (!h.sells || Shunned(*h.damageable)) continue;
    const float d = FlatDistance(h.damageable->transform().position(), at);
    if (d < best) best = d, kind = h.kind;
  }
  return kind && FetchRaw(*kind);
}

bool Planner::FetchProduct(const std::string& kind, int wanted) {
  const double now = world_.time().time;
  for (const SceneView::Factory& f : view_.Factories()) {
    if (f.output != kind) continue;
    const std::string& name = f.manager->gameObject().Name();
    const std::string outLabel = "collect " + kind + " at " + name;
    const std::string inLabel = "feed " + f.input + " to " + name;
    const bool outJustDone = driver_.lastParked() == outLabel && now - driver_.parkDoneAt() < 1.0;
    const int free = view_.PileFree();
    if (f.ready > 0 && free > 0 && !outJustDone) {
      driver_.Park(f.outlet, 2.5f, outLabel);
      return true;
    }
    const int carriedIn = view_.PileCount(f.input);
    if (carriedIn > 0 && (carriedIn >= wanted - f.ready - f.queued || free <= 0)) {
      driver_.Park(f.intake, 1.5f, inLabel);
      return true;
    }
    if (f.ready + f.queued >= wanted || (f.queued > 0 && free <= 0)) {
      driver_.Park(f.outlet, 2.5f, outLabel);
      return true;
    }
    if (FetchRaw(f.input)) return true;
    if (carriedIn > 0) {
      driver_.Park(f.intake, 1.5f, inLabel);
      return true;
    }
    if (f.queued > 0) {
      driver_.Park(f.outlet, 2.5f, outLabel);
      return true;
    }
  }
  return false;
}

bool Planner::FetchCash() {
  const Vector3 at = view_.VehiclePosition();
  // A cash pile with cash on it, nearest first.
  CashCollect* pickup = nullptr;
  float best = std::numeric_limits<float>::max();
  const std::vector<CashCollect*> points = view_.CashPoints();
  for (CashCollect* c : points) {
    if (!c->stackPlace || !c->stackPlace->HasAnyItem() || !c->triggerHelper) continue;
    const float d = FlatDistance(TriggerPoint(*c->triggerHelper), at);
    if (d < best) best = d, pickup = c;
  }
  SellMarket* market = view_.Market();
  if (market && view_.PileUsed() > 0) {
    driver_.Park(TriggerPoint(*market->inputTriggerHelper), 1.2f, "sell at the market");
    return true;
  }
  if (pickup && pickup->stackPlace->UsedCapacity() >= kCashWorthAVisit) {
    driver_.Park(TriggerPoint(*pickup->triggerHelper), 0.8f, "collect cash");
    return true;
  }
  if (market && FetchAny()) return true;
  if (pickup) {
    driver_.Park(TriggerPoint(*pickup->triggerHelper), 3.0f, "collect cash");
    return true;
  }
  // Only producers: wait by the one that makes cash.
  for (CashCollect* c : points) {
    if (!c->triggerHelper) continue;
    driver_.Park(TriggerPoint(*c->triggerHelper), 3.0f, "wait for cash");
    return true;
  }
  return false;
}

bool Planner::DisposeJunk(const OrderManager& order) {
  // Another open order that takes what is carried.
  for (OrderManager* other : view_.Orders()) {
    if (other == &order || !other->CurrentOrderInfo()) continue;
    for (const OrderInfoPart& part : other->CurrentOrderInfo()->orderList) {
      const std::string kind(ToString(part.resourceType));
      if (part.currentResourceCount <= 0 || kind == view_.CashKind() || view_.PileCount(kind) == 0)
        continue;
      driver_.Park(view_.PlacePoint(*other), 1.2f, "deliver to " + SiteName(*other));
      return true;
    }
  }
  // A factory that takes it.
  for (const SceneView::Factory& f : view_.Factories()) {
    if (!f.intakeHasRoom || view_.PileCount(f.input) == 0) continue;
    driver_.Park(f.intake, 1.5f, "feed " + f.input + " to " + f.manager->gameObject().Name());
    return true;
  }
  if (SellMarket* market = view_.Market()) {
    driver_.Park(TriggerPoint(*market->inputTriggerHelper), 1.2f, "sell at the market");
    return true;
  }
  return false;
}

}  // namespace autopilot
