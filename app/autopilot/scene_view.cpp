/*
 * Keeps references to the scene's components and answers the autopilot's questions about them.
 * Refresh does the searching and also derives the drop kinds, the solids and the cash kind; the
 * queries then work from those lists, so an object created later is not in them until the next
 * Refresh. Pile contents, cash, positions and health are read at the time of the call. Stale tells
 * when the player is no longer the one Refresh saw.
 */
#include "app/autopilot/scene_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part.h"
#include "game/harvest/damageable_resource.h"
#include "game/harvest/damager_agent.h"
#include "game/items/resource_item.h"
#include "game/items/resource_kind.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_place.h"
#include "game/orders/order_provider.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/stations/cash_collect.h"
#include "game/stations/factory_input.h"
#include "game/stations/factory_manager.h"
#include "game/stations/factory_output.h"
#include "game/stations/sell_market.h"
#include "game/vehicle/input_manager.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/player_upgrade.h"
#include "game/vehicle/simple_car.h"

using engine::Vector3;

namespace autopilot {

namespace {

template <class T>
void Gather(const engine::World& world, std::vector<engine::Ref<T>>& out) {
  out.clear();
  for (T* c : world.FindObjectsOfType<T>(true))
    out.emplace_back(c);
}

template <class T>
engine::Ref<T> GatherOne(const engine::World& world) {
  return engine::Ref<T>(world.FindObjectOfType<T>(true));
}

// Looked up at each call, so it follows a change of player. When it is null the pile queries
// answer 0, and a PileFree of 0 makes Planner::FetchRaw decline.
StackPlace* VehiclePile() {
  PlayerManager* player = PlayerManager::instance.Get();
  return player ? player->stackPlace.Get() : nullptr;
}

}  // namespace

// Height is ignored: (0, 5, 0) and (3, 0, 4) are 5 apart, and a point straight above another is at
// distance 0.
float FlatDistance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Within 0.1 of the target the fallback is returned, which also keeps a zero length out of the
// division. Otherwise the result has length 1 and no vertical part.
Vector3 FlatDirection(const Vector3& from, const Vector3& to, const Vector3& fallback) {
  Vector3 d{to.x - from.x, 0, to.z - from.z};
  const float length = engine::math::Magnitude(d);
  return length > 0.1f ? d / length : fallback;
}

namespace {

// The item template a damageable releases; null when none.
const ResourceItem* DropTemplate(const Damageable& d) {
  // A part answers with its own template even when that is null; the search through the children
  // is for other damageables.
  if (const auto* part = dynamic_cast<const DamageablePart*>(&d)) return part->resourceItem.Get();
  if (const auto* res = d.gameObject().GetComponentInChildren<DamageableResource>())
    return res->resourceItem.Get();
  return nullptr;
}

}  // namespace

const std::string& DropKind(const Damageable& d) {
  // Static because the function returns a reference, which must still be valid after the call when
  // nothing is dropped.
  static const std::string kNone;
  const ResourceItem* drop = DropTemplate(d);
  return drop ? drop->ItemName() : kNone;
}

// A part is measured by its own hp fields, other damageables by CurrentHP and MaxHP. A maximum of
// 0 or less gives 0 instead of a division.
float Health(const Damageable& d) {
  if (const auto* part = dynamic_cast<const DamageablePart*>(&d))
    return part->hp_max > 0 ? part->hp_current / part->hp_max : 0;
  return d.MaxHP > 0 ? d.CurrentHP() / d.MaxHP : 0;
}

bool IsAlive(const Damageable& d) {
  if (!d.gameObject().activeInHierarchy() || d.CurrentHP() <= 0) return false;
  // A part must also have an enabled collider, on top of the checks above; without a collider it
  // doesn't count as alive.
  if (const auto* part = dynamic_cast<const DamageablePart*>(&d))
    return part->partCollider && part->partCollider->enabled();
  return true;
}

bool IsLying(const ResourceItem& item) {
  return item.gameObject().activeInHierarchy() && item.resourceCollider &&
         item.resourceCollider->enabled();
}

// Climbs until the parent is the root, so for root/site/a/b the name is that of "site". A manager
// that is itself a root gives its own name.
std::string SiteName(const OrderManager& manager) {
  const engine::Transform* t = &manager.transform();
  while (t->parent() && t->parent()->parent())
    t = t->parent();
  return t->gameObject().Name();
}

// The order matters: the damageables must be gathered before their drops are read, and the places,
// markets and cash piles before the cash kind is chosen. That choice comes last because it returns
// as soon as it finds a kind; a step added after it would often be skipped.
void SceneView::Refresh() {
  Gather(world_, orders_);
  Gather(world_, completions_);
  Gather(world_, places_);
  Gather(world_, startPanels_);
  Gather(world_, damageables_);
  dropKinds_.clear();
  dropSells_.clear();
  // Both lists get an entry even for a damageable without a drop, since Harvestables pairs them
  // with damageables_ by index.
  for (const engine::Ref<Damageable>& d : damageables_) {
    const ResourceItem* drop = DropTemplate(*d);
    dropKinds_.push_back(drop ? drop->ItemName() : std::string());
    dropSells_.push_back(drop && drop->kind && drop->kind->harvestToSell);
  }
  Gather(world_, factories_);
  Gather(world_, cashPoints_);
  Gather(world_, markets_);
  upgrade_ = GatherOne<PlayerUpgrade>(world_);
  upgradePanel_ = GatherOne<UpgradePanel>(world_);
  pad_ = GatherOne<UpgradePad>(world_);
  input_ = GatherOne<InputManager>(world_);
  agent_ = GatherOne<DamagerAgent>(world_);
  solids_.clear();
  // What counts as solid is decided by the car's obstacle layers, triggers excluded. Without a car
  // the list stays empty and InsideSolid answers false.
  if (const SimpleCar* car = world_.FindObjectOfType<SimpleCar>()) {
    for (engine::BoxCollider* box : world_.FindObjectsOfType<engine::BoxCollider>())
      if (!box->isTrigger() && car->obstacleLayer.Contains(box->layer())) solids_.emplace_back(box);
  }
  PlayerManager* player = PlayerManager::instance.Get();
  player_ = player ? player->Id() : engine::ObjectId{};

  // The kind paid from the player's count: what the order places pay with, else the kind the
  // market and the cash piles hand out.
  cashKind_.clear();
  for (OrderPlace* place : Live(places_, false))
    if (const OrderProvider* provider = place->orderResource.Get();
        provider && provider->cashResourceItem) {
      cashKind_ = provider->cashResourceItem->ItemName();
      return;
    }
  for (SellMarket* market : Live(markets_, false))
    if (market->resourceItem_cash) {
      cashKind_ = market->resourceItem_cash->ItemName();
      return;
    }
  for (CashCollect* point : Live(cashPoints_, false))
    if (point->resourceItem) {
      cashKind_ = point->resourceItem->ItemName();
      return;
    }
}

// Having no player both then and now is not stale; a player that appeared, vanished or was
// replaced is.
bool SceneView::Stale() const {
  PlayerManager* player = PlayerManager::instance.Get();
  return (player ? player->Id() : engine::ObjectId{}) != player_;
}

Vector3 SceneView::VehiclePosition() const {
  PlayerManager* player = PlayerManager::instance.Get();
  return player ? player->transform().position() : Vector3{0, 0, 0};
}

int SceneView::PileCount(const std::string& kind) const {
  StackPlace* pile = VehiclePile();
  if (!pile) return 0;
  int n = 0;
  // Empty entries are skipped, so the counts of all kinds may add up to less than the list's size.
  for (const auto& item : pile->stackedItems)
    if (item && item->ItemName() == kind) ++n;
  return n;
}

int SceneView::PileUsed() const {
  StackPlace* pile = VehiclePile();
  return pile ? pile->UsedCapacity() : 0;
}

int SceneView::PileFree() const {
  StackPlace* pile = VehiclePile();
  return pile ? pile->RemainSpace() : 0;
}

int32_t SceneView::Cash() const {
  PlayerManager* player = PlayerManager::instance.Get();
  ResourceInventory* inventory = player ? player->resourceInventory.Get() : nullptr;
  return inventory && !cashKind_.empty() ? inventory->GetItemAmount(cashKind_) : 0;
}

// The fallback also covers an input manager whose limit is zero or negative.
float SceneView::DragMax(float fallback) const {
  const InputManager* manager = input_.Get();
  return manager && manager->_dragMax > 0 ? manager->_dragMax : fallback;
}

// Relies on the agent's own list of what is in range rather than measuring a distance; false
// without an agent.
bool SceneView::InReach(const Damageable& target) const {
  const DamagerAgent* agent = agent_.Get();
  if (!agent) return false;
  for (const engine::Ref<Damageable>& d : agent->damageablesInRange)
    if (d.Get() == &target) return true;
  return false;
}

bool SceneView::InsideSolid(const Vector3& point) const {
  for (const engine::BoxCollider* box : Live(solids_)) {
    // Tested here and not in Refresh, because a box may be switched on or off in between.
    if (!box->enabled()) continue;
    // In the box's own space a rotated box becomes a plain range check on three axes. For size (2,
    // 4, 2) and center (0, 1, 0), the local point (0.5, 2.5, 0) becomes (0.5, 1.5, 0), within the
    // half size (1, 2, 1). A point exactly on a face counts as inside.
    const Vector3 local = box->transform().InverseTransformPoint(point) - box->center();
    const Vector3 half = box->size() * 0.5f;
    if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z)
      return true;
  }
  return false;
}

std::vector<OrderManager*> SceneView::Orders(bool activeOnly) const {
  return Live(orders_, activeOnly);
}
std::vector<OrderCompletion*> SceneView::Sites() const {
  return Live(completions_, false);
}
std::vector<OrderPlace*> SceneView::Places() const {
  return Live(places_);
}
std::vector<StartPanel*> SceneView::StartPanels() const {
  return Live(startPanels_);
}
std::vector<CashCollect*> SceneView::CashPoints() const {
  return Live(cashPoints_);
}
PlayerUpgrade* SceneView::Upgrade() const {
  return upgrade_.Get();
}
UpgradePanel* SceneView::UpgradeScreen() const {
  return upgradePanel_.Get();
}
UpgradePad* SceneView::Pad() const {
  return pad_.Get();
}

// Markets without an input trigger are passed over, since the Planner dereferences that trigger
// without testing it.
SellMarket* SceneView::Market() const {
  for (SellMarket* market : Live(markets_))
    if (market->inputTriggerHelper) return market;
  return nullptr;
}

// Looks for a place below the order first, then for one elsewhere that refers to it; if several
// do, the last is used. Without a place or its trigger, the order's own position serves as the
// point.
Vector3 SceneView::PlacePoint(const OrderManager& order) const {
  const OrderPlace* place = order.gameObject().GetComponentInChildren<OrderPlace>();
  if (!place) {
    for (const OrderPlace* p : Live(places_))
      if (p->orderManager.Get() == &order) place = p;
  }
  return place && place->triggerHelper ? place->triggerHelper->transform().position()
                                       : order.transform().position();
}

bool SceneView::AllSitesComplete() const {
  const auto sites = Sites();
  // all_of is true for an empty range, so without this test a scene with no sites would count as
  // finished.
  if (sites.empty()) return false;
  return std::all_of(sites.begin(), sites.end(),
                     [](const OrderCompletion* c) { return c->isCompleted(); });
}

// Each result points into dropKinds_, so it must not be kept past the next Refresh. Damageables
// that are gone or not alive are left out, as are those with no drop.
std::vector<SceneView::Harvestable> SceneView::Harvestables() const {
  std::vector<Harvestable> out;
  out.reserve(damageables_.size());
  for (size_t i = 0; i < damageables_.size(); ++i)
    if (Damageable* d = damageables_[i].Get(); d && !dropKinds_[i].empty() && IsAlive(*d))
      out.push_back({d, &dropKinds_[i], dropSells_[i]});
  return out;
}

// Asks about the kinds seen at the last Refresh, whether or not their damageables are alive now,
// so a kind stays true while its sources are down.
bool SceneView::Harvested(const std::string& kind) const {
  return std::find(dropKinds_.begin(), dropKinds_.end(), kind) != dropKinds_.end();
}

std::vector<SceneView::Factory> SceneView::Factories() const {
  std::vector<Factory> out;
  for (FactoryManager* manager : Live(factories_)) {
    const ResourceItem* in = manager->ResourceItem_input();
    const ResourceItem* made = manager->ResourceItem_output();
    const auto* outlet = manager->gameObject().GetComponentInChildren<FactoryOutput>();
    const auto* intake = manager->gameObject().GetComponentInChildren<FactoryInput>();
    // A factory is listed only with both templates and both ends present, so the reads below need
    // no null tests.
    if (!in || !made || !outlet || !intake) continue;
    const StackPlace* outPile = manager->stackPlace_output.Get();
    const StackPlace* inPile = manager->stackPlace_input.Get();
    Factory f;
    f.manager = manager;
    f.input = in->ItemName();
    f.output = made->ItemName();
    f.intake = intake->transform().position();
    f.outlet = outlet->transform().position();
    f.ready = outPile ? outPile->UsedCapacity() : 0;
    // Counts input not yet used plus output not yet on the pile: 3 and 2 give 5. FetchProduct adds
    // this to ready to judge whether enough is on the way.
    f.queued =
        (inPile ? inPile->UsedCapacity() : 0) + static_cast<int>(manager->WaitingOutputCount());
    // Without an input pile there is no room, so DisposeJunk won't bring anything here.
    f.intakeHasRoom = inPile && inPile->HasCapacity();
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace autopilot
