#pragma once
// SceneView: what the level holds, as the autopilot reads it. It looks the scene's lasting
// components up (sites and their orders, stations, harvestables, panels, the vehicle's parts)
// when asked to Refresh, and answers questions about them and about the vehicle now. What a
// station makes, takes or pays out is read from its components (a factory's input and output
// templates, the market's and the cash piles' cash template, an order place's payment
// template), never from names, so another level's stations are understood alike.
//
//   SceneView view(world);
//   view.Refresh();                                  // after a scene change or a completed order
//   const std::string& cash = view.CashKind();       // "cash" in level 1
//   for (const SceneView::Factory& f : view.FactoriesMaking("woodPlank")) ...
//
// Nothing here writes to the scene.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {
class BoxCollider;
}  // namespace engine
class CashCollect;
class Damageable;
class DamagerAgent;
class FactoryManager;
class InputManager;
class OrderCompletion;
class OrderManager;
class OrderPlace;
class PlayerUpgrade;
class ResourceItem;
class SellMarket;
class StartPanel;
class UpgradePad;
class UpgradePanel;

namespace autopilot {

/// Distance in the ground plane (x, z), metres.
float FlatDistance(const engine::Vector3& a, const engine::Vector3& b);
/// The unit vector in the ground plane from `from` towards `to`; `fallback` when they meet.
engine::Vector3 FlatDirection(const engine::Vector3& from, const engine::Vector3& to,
                              const engine::Vector3& fallback);

/// The cached components that still exist (and are active in the hierarchy when `activeOnly`).
template <class T>
std::vector<T*> Live(const std::vector<engine::Ref<T>>& refs, bool activeOnly = true) {
  std::vector<T*> out;
  out.reserve(refs.size());
  for (const engine::Ref<T>& ref : refs)
    if (T* c = ref.Get(); c && (!activeOnly || c->gameObject().activeInHierarchy()))
      out.push_back(c);
  return out;
}

/// The kind of item a harvestable object releases; empty when none is known.
const std::string& DropKind(const Damageable& d);
/// Health as a share of full (a breaker made of pieces keeps its own count).
float Health(const Damageable& d);
/// Whether it can still be harvested now.
bool IsAlive(const Damageable& d);
/// An item that lies on the ground with its pickup on.
bool IsLying(const ResourceItem& item);
/// The scene's name for the place an order belongs to: the object just below a top-level
/// group ("WorkshopSite" under "Sites", "Market" under "Stations").
std::string SiteName(const OrderManager& manager);

class SceneView {
 public:
  /// A factory as the vehicle uses it: where to bring its input and fetch its output.
  struct Factory {
    FactoryManager* manager = nullptr;
    std::string input;   ///< the kind it takes
    std::string output;  ///< the kind it makes
    engine::Vector3 intake{0, 0, 0};
    engine::Vector3 outlet{0, 0, 0};
    int ready = 0;   ///< products on its output pile
    int queued = 0;  ///< inputs on its input pile and products waiting for room
    bool intakeHasRoom = false;
  };

  explicit SceneView(engine::World& world) : world_(world) {}

  /// Looks the scene's lasting components up again.
  void Refresh();
  /// Whether the vehicle was replaced since the last Refresh (a new scene).
  bool Stale() const;

  // The vehicle.
  engine::Vector3 VehiclePosition() const;
  int PileCount(const std::string& kind) const;
  int PileUsed() const;
  int PileFree() const;
  /// The player's count of the cash kind.
  int32_t Cash() const;
  /// The kind that orders are paid in from the player's count rather than the pile; read from
  /// the order places' payment template, else the market's or a cash pile's template.
  const std::string& CashKind() const { return cashKind_; }
  /// The drag length for full power, a share of the shorter screen side (`fallback` when the
  /// scene's InputManager does not say).
  float DragMax(float fallback) const;
  /// Whether the vehicle's tool has `target` in its reach now.
  bool InReach(const Damageable& target) const;
  /// Whether `point` lies inside a solid the vehicle's probes stop at (an item that came to
  /// rest under a rock, which items fall through).
  bool InsideSolid(const engine::Vector3& point) const;

  // The level.
  std::vector<OrderManager*> Orders(bool activeOnly = true) const;
  std::vector<OrderCompletion*> Sites() const;
  std::vector<OrderPlace*> Places() const;
  std::vector<StartPanel*> StartPanels() const;
  std::vector<CashCollect*> CashPoints() const;
  SellMarket* Market() const;
  PlayerUpgrade* Upgrade() const;
  UpgradePanel* UpgradeScreen() const;
  UpgradePad* Pad() const;
  /// Where the vehicle hands an order's goods over; the manager's own place when it has none.
  engine::Vector3 PlacePoint(const OrderManager& order) const;
  bool AllSitesComplete() const;

  /// The live harvestables that release a known kind, with their kinds.
  struct Harvestable {
    Damageable* damageable;
    const std::string* kind;
    bool sells;  ///< its kind is harvested to sell (the kind's ResourceKind says)
  };
  std::vector<Harvestable> Harvestables() const;
  /// The active factories, with their piles counted now.
  std::vector<Factory> Factories() const;
  /// Whether any harvestable releases `kind`.
  bool Harvested(const std::string& kind) const;

 private:
  engine::World& world_;
  std::vector<engine::Ref<OrderManager>> orders_;
  std::vector<engine::Ref<OrderCompletion>> completions_;
  std::vector<engine::Ref<OrderPlace>> places_;
  std::vector<engine::Ref<StartPanel>> startPanels_;
  std::vector<engine::Ref<Damageable>> damageables_;
  std::vector<std::string> dropKinds_;  // the kind each damageable releases
  std::vector<bool> dropSells_;         // whether that kind is harvested to sell
  std::vector<engine::Ref<FactoryManager>> factories_;
  std::vector<engine::Ref<CashCollect>> cashPoints_;
  std::vector<engine::Ref<SellMarket>> markets_;
  std::vector<engine::Ref<engine::BoxCollider>> solids_;
  engine::Ref<PlayerUpgrade> upgrade_;
  engine::Ref<UpgradePanel> upgradePanel_;
  engine::Ref<UpgradePad> pad_;
  engine::Ref<InputManager> input_;
  engine::Ref<DamagerAgent> agent_;
  engine::ObjectId player_;
  std::string cashKind_;
};

}  // namespace autopilot
